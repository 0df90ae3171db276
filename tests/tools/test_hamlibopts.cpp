// The rotator options of the track command: what each gives and each refusal.
#include <gtest/gtest.h>

#include "tools/cli/hamlibopts.h"

using namespace korvo;
using namespace korvo::cli;

namespace {

// Reads every word as a rotator option; the first refusal's text, or "" .
std::string Read(std::vector<std::string> words, RotatorOptions& o) {
    // Every word must be taken by TakeOption. When a word is not taken, the refusal names it
    // through Peek. Check runs only after all words are read, and any UsageError thrown by either
    // call becomes the returned text.
    Args a(std::move(words));
    try {
        while (!a.Empty())
            if (!o.TakeOption(a)) return "not an option: " + a.Peek();
        o.Check();
    } catch (const UsageError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(HamlibOptions, AcceptedSetsGiveTheLink) {
    RotatorOptions net;
    // A host:port device is accepted, and Speed stays 0 when --rot-speed is not given.
    ASSERT_EQ(Read({"--interface", "hamlib", "--rot-model", "2", "--rot-file", "127.0.0.1:4533"}, net), "");
    EXPECT_TRUE(net.Link.Hamlib);
    EXPECT_EQ(net.Link.Model, 2);
    EXPECT_EQ(net.Link.Device, "127.0.0.1:4533");
    EXPECT_EQ(net.Link.Speed, 0);

    RotatorOptions serial;  // any order
    ASSERT_EQ(Read({"--rot-speed", "9600", "--rot-file", "/dev/ttyUSB0", "--rot-model", "603", "--interface",
                    "hamlib"},
                   serial),
              "");
    EXPECT_EQ(serial.Link.Model, 603);
    EXPECT_EQ(serial.Link.Speed, 9600);

    // Model 1 is accepted without --rot-file.
    RotatorOptions dummy;  // the dummy needs no device
    EXPECT_EQ(Read({"--interface", "hamlib", "--rot-model", "1"}, dummy), "");

    RotatorOptions none;  // no rotator options at all: the box types as before
    // With no words, neither Hamlib nor Box is set.
    EXPECT_EQ(Read({}, none), "");
    EXPECT_FALSE(none.Link.Hamlib);
    EXPECT_FALSE(none.Box.has_value());

    RotatorOptions box;  // a box type, as the home record numbers them
    EXPECT_EQ(Read({"--interface", "analog"}, box), "");
    EXPECT_FALSE(box.Link.Hamlib);
    // analog is box type 2, and demo is 3 (below).
    EXPECT_EQ(box.Box, 2);

    RotatorOptions last;  // the last --interface counts
    // A later --interface replaces an earlier one, and with it the Hamlib link.
    EXPECT_EQ(Read({"--interface", "hamlib", "--interface", "demo"}, last), "");
    EXPECT_FALSE(last.Link.Hamlib);
    EXPECT_EQ(last.Box, 3);
}

TEST(HamlibOptions, BadSetsAreRefusedWithTheOptionNamed) {
    // Each refusal must name the option at fault. This covers models 0 and "six", an empty device
    // or one holding a newline, and speed 12. Rotator options without "--interface hamlib" must
    // name that pair.
    const struct {
        std::vector<std::string> words;
        const char* says;
    } cases[] = {
        {{"--interface", "serial"}, "--interface"},
        {{"--interface"}, "--interface"},
        {{"--interface", "hamlib", "--rot-model", "0", "--rot-file", "x"}, "--rot-model"},
        {{"--interface", "hamlib", "--rot-model", "six", "--rot-file", "x"}, "--rot-model"},
        {{"--interface", "hamlib", "--rot-model", "603", "--rot-file", ""}, "--rot-file"},
        {{"--interface", "hamlib", "--rot-model", "603", "--rot-file", "/dev/tty\nS0"}, "--rot-file"},
        {{"--interface", "hamlib", "--rot-model", "603", "--rot-file", "x", "--rot-speed", "12"}, "--rot-speed"},
        {{"--interface", "hamlib", "--rot-file", "/dev/ttyUSB0"}, "--rot-model"},
        {{"--interface", "hamlib", "--rot-model", "603"}, "--rot-file"},
        {{"--rot-model", "603", "--rot-file", "/dev/ttyUSB0"}, "--interface hamlib"},
        {{"--interface", "digital", "--rot-model", "603", "--rot-file", "/dev/ttyUSB0"}, "--interface hamlib"},
    };
    for (const auto& c : cases) {
        // A fresh RotatorOptions for each case, so no earlier setting carries over.
        RotatorOptions o;
        const std::string error = Read(c.words, o);
        EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
    }
}
