#include "app/startup.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/windows.h"
#include "core/services.h"
#include "core/stationfile.h"
#include "planning/stationdb.h"

namespace korvo {

namespace {

// Shows each message as the program does and writes it to standard error too.
// Warnings and information wait until the import has been told of, so that
// its outcome is on standard output before a box waits for the operator.
class EchoedMessages : public IMessageService {
public:
    explicit EchoedMessages(IMessageService& shown) : shown_(shown) {}
    bool Confirm(const std::string& text) override {
        Echo(text);
        return shown_.Confirm(text);
    }
    void Warning(const std::string& text) override {
        Echo(text);
        notes_.push_back({true, text});
    }
    void Information(const std::string& text) override {
        Echo(text);
        notes_.push_back({false, text});
    }
    void Error(const std::string& text) override {
        Echo(text);
        shown_.Error(text);
    }
    void ShowNotes() {
        for (const auto& [warning, text] : notes_) warning ? shown_.Warning(text) : shown_.Information(text);
        notes_.clear();
    }

private:
    static void Echo(const std::string& text) {
        std::fprintf(stderr, "korvo: %s\n", OneLine(text).c_str());
        std::fflush(stderr);
    }
    IMessageService& shown_;
    std::vector<std::pair<bool, std::string>> notes_;
};

}  // namespace

StartOptions ReadStartOptions(const QStringList& arguments) {
    StartOptions o;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != QStringLiteral("--import")) continue;
        if (i + 1 >= arguments.size()) {
            o.error = QStringLiteral("--import needs the workbook to import");
            break;
        }
        // The working folder may change later (file dialogs); keep the file's full name.
        o.importFile = QFileInfo(arguments[++i]).absoluteFilePath();
    }
    return o;
}

bool ImportAtStart(AppWindows& windows, const QString& file) {
    IMessageService& shown = Messages();
    EchoedMessages echoed(shown);
    SetMessageService(&echoed);
    GridView& table = *windows.General->PG2();
    const bool ok = ImportStationGrid(file, table);
    SetMessageService(&shown);
    if (ok) {
        std::printf("%s: %d stations imported\n", QDir::toNativeSeparators(file).toLocal8Bit().constData(),
                    StationCount(StationTableFromGrid(table)));
        std::fflush(stdout);
    }
    echoed.ShowNotes();
    return ok;
}

}  // namespace korvo
