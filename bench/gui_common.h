// Shared pieces of the whole-program measurements: the processor time used so
// far, and a temporary working folder holding the shipped sample data.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace korvo::bench {

inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Makes a folder with the files of data/, works in it, and removes it again.
class SampleFolder {
public:
    explicit SampleFolder(const std::string& name) {
        namespace fs = std::filesystem;
        path_ = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        fs::create_directories(path_);
        for (const auto& e : fs::directory_iterator(KORVO_DATA_DIR))
            if (e.is_regular_file())
                fs::copy_file(e.path(), path_ / e.path().filename(), fs::copy_options::overwrite_existing);
        fs::current_path(path_);
    }
    ~SampleFolder() {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(path_, ec);
    }
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;

private:
    std::filesystem::path path_;
};

}  // namespace korvo::bench
