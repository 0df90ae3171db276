// Reply decoding, pulse counting, azimuth wraps and the port name map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/services.h"
#include "fakeport.h"
#include "tracking/comports.h"
#include "tracking/rotatordrive.h"
#include "tracking/rotorprotocol.h"
#include "tracking/serialchoices.h"

namespace korvo {
namespace {

using test::FakePort;
using Bytes = std::vector<uint8_t>;

// The expected values show the packed decimal digits landing as 312.5 and 78.5 degrees, so
// positions come back in hundredths with a zero last digit. Any half-byte above 9 in the used
// digits refuses the reply, fewer than four bytes refuse it, and bytes past the fourth are
// ignored.
TEST(DigitalReply, DecodesPackedDigitsAndRefusesGarbledOrShortReplies) {
    struct Case {
        Bytes bytes;
        bool decodes;
        long az, el;  // hundredths
    } cases[] = {
        {{0x21, 0x35, 0x87, 0x05}, true, 31250, 7850},
        {{0x00, 0x00, 0x00, 0x00}, true, 0, 0},
        {{0x99, 0x39, 0x99, 0x09}, true, 39990, 9990},
        {{0x21, 0x35, 0x87, 0xF5}, true, 31250, 7850},  // high half of byte 4 unused
        {{0x21, 0x35, 0x87, 0x05, 0x44, 0x44}, true, 31250, 7850},  // extra bytes ignored
        {{0x2A, 0x35, 0x87, 0x05}, false, 0, 0},  // not a decimal digit
        {{0x21, 0x35, 0x87}, false, 0, 0},
        {{}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        const auto r = DecodeDigital(c.bytes.data(), c.bytes.size());
        // ASSERT rather than EXPECT, so a case that wrongly fails to decode stops here instead of
        // dereferencing an empty optional below.
        ASSERT_EQ(r.has_value(), c.decodes);
        if (!r) continue;
        EXPECT_EQ(r->AzPosition, c.az);
        EXPECT_EQ(r->ElPosition, c.el);
    }
}

// Level 255 is full scale: in the north case 85 of 255 is a third of 360, hence 12000 hundredths.
// In the south case the 0 V and full-scale readings both come out at 180.
TEST(AnalogReply, ScalesReadingsForBothHemispheres) {
    // North, 0..360 over 0..5 V.
    EXPECT_EQ(AnalogAzimuth(255, 360, 0, false), 36000);
    EXPECT_EQ(AnalogAzimuth(0, 360, 0, false), 0);
    EXPECT_NEAR(double(AnalogAzimuth(85, 360, 0, false)), 12000, 1e-9);
    // South, 180 at 0 V through north to 180 at +5 V.
    EXPECT_NEAR(double(AnalogAzimuth(0, 180, 180, true)), 18000, 1e-9);
    EXPECT_NEAR(double(AnalogAzimuth(85, 180, 180, true)), 6000, 1e-9);
    EXPECT_NEAR(double(AnalogAzimuth(170, 180, 180, true)), 30000, 1e-9);
    EXPECT_NEAR(double(AnalogAzimuth(255, 180, 180, true)), 18000, 1e-9);
    // A positive 0 V elevation adds nothing; a negative one shifts the range.
    EXPECT_EQ(AnalogElevation(0, 95, 5), 0);
    EXPECT_NEAR(double(AnalogElevation(255, 95, 5)), 9000, 1e-9);
    EXPECT_NEAR(double(AnalogElevation(0, 85, -5)), -500, 1e-9);
    EXPECT_NEAR(double(AnalogElevation(255, 85, -5)), 8500, 1e-9);
}

// A level above 150 is high and below it low; exactly 150 leaves the state as it was, so it
// neither starts nor ends a pulse. Polarity 1 counts each change to high and labels the line Red;
// polarity 0 counts each change to low and labels it Green; an idle line is Black.
TEST(PulseLine, CountsRisingStatesWithEitherPolarityAndIgnoresTheThreshold) {
    struct Case {
        const char* name;
        ext polarity;
        std::vector<int> levels;
        int pulses;
        LineLabel lastLabel;
    } cases[] = {
        {"high pulses", 1, {200, 200, 100, 200}, 2, LineLabel::Red},
        {"150 neither sets", 1, {150, 150, 150}, 0, LineLabel::Black},
        {"150 neither clears", 1, {200, 150, 200}, 1, LineLabel::Red},
        {"falls back", 1, {200, 100}, 1, LineLabel::Black},
        {"low pulses", 0, {100, 200, 100, 100}, 2, LineLabel::Green},
        {"low idle", 0, {200, 151, 255}, 0, LineLabel::Black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t state = 0, last = 0;
        LineLabel label = LineLabel::Black;
        int pulses = 0;
        // State and last are kept by the caller across steps, so the count only comes out right if
        // every level of the run goes through the same pair.
        for (int level : c.levels) pulses += PulseLineStep(state, last, label, level, c.polarity);
        EXPECT_EQ(pulses, c.pulses);
        EXPECT_EQ(label, c.lastLabel);
        // After each step the previous-state variable has caught up with the current state.
        EXPECT_EQ(last, state);
    }
}

// The counted position folds 35999 and up to 0 and anything below 0 to 359.90. The simulated
// position keeps 35999, folds only from 35999.5 up, and puts anything below 0 at 359.00.
TEST(AzimuthWrap, CountedAndSimulatedPositionsWrapDifferently) {
    struct Case {
        ext in, pulse, demo;
    } cases[] = {
        {0, 0, 0},       {35998, 35998, 35998}, {35999, 0, 35999}, {35999.5L, 0, 0},
        {36000, 0, 0},   {-0.01L, 35990, 35900}, {-10, 35990, 35900}, {18000, 18000, 18000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.in));
        EXPECT_EQ(WrapPulseAzimuth(c.in), c.pulse);
        EXPECT_EQ(WrapDemoAzimuth(c.in), c.demo);
    }
}

// The drive's poll of each type, through a fake port. One request is out at
// a time and its reply is taken by a later poll, as with a real box.
class PollTest : public ::testing::Test {
protected:
    // Messages go to the recorder so tests can count them, and TearDown removes it again so it
    // outlives no test. PulseAz of 10 is 10 pulses a degree and PulseEl of 20 is 5 hundredths a
    // pulse. A 50 ms timer gives the 1500 ms silence period checked below.
    void SetUp() override {
        SetMessageService(&messages);
        settings.PulseAz = 10;
        settings.PulseEl = 20;
        settings.PulsePolarity = 1;
        settings.DigitalTimer = settings.AnalogTimer = settings.PulseTimer = 50;
        home.LatHemisphere = "N";
        drive.AttachPort(&port);
    }
    void TearDown() override { SetMessageService(nullptr); }
    // A request is out (sent now if none was), then the box's reply arrives.
    void Poll(Bytes reply) {
        // The first call sends a request if none is out; the reply is queued only afterwards, so
        // the second call is the one that reads it.
        drive.PollPosition();
        port.replies.push_back(std::move(reply));
        drive.PollPosition();
    }
    // A position is used once two replies in a row agree.
    void Read(const Bytes& reply) {
        // Two polls with the same bytes make two agreeing replies, which a reading far from the
        // last one needs before it is used.
        Poll(reply);
        Poll(reply);
    }

    TRotatorState state;
    TTrackerSettings settings;
    TTrackerWork work;
    THomeStation home;
    FakePort port;
    RecordingMessageService messages;
    // The drive reads time only through the lambda, so tests move the clock by changing this
    // value. Drive is declared last because it binds references to the members above.
    uint64_t now = 10000;
    RotatorDrive drive{state, settings, work, home, [this] { return now; }};
};

TEST_F(PollTest, EachTypeWritesItsRequestAndDecodesItsReply) {
    settings.InterfaceType = int32_t(InterfaceKind::Digital);
    settings.AzIndicatorSet = 1.5L;
    Read({0x21, 0x35, 0x87, 0x05});
    EXPECT_EQ(port.writes.back(), (Bytes{0x80, 0xA0, 0xC0, 0xE0}));
    EXPECT_EQ(work.AzPosition, 31250);
    EXPECT_EQ(work.ElPosition, 7850);
    // The offset is added to the decoded reading: 312.5 plus 1.5 gives 314.0, while elevation has
    // no offset and stays 78.5.
    EXPECT_EQ(state.AzIndicator, 314.0L);
    EXPECT_EQ(state.ElIndicator, 78.5L);

    settings.InterfaceType = int32_t(InterfaceKind::Analog);
    settings.Az5 = 360;
    settings.El5 = 90;
    // 255 in the first byte is full-scale elevation, 90 degrees, and 0 in the second is azimuth 0.
    Read({255, 0});  // elevation first, then azimuth
    EXPECT_EQ(port.writes.back(), (Bytes{0x96, 0x97}));
    EXPECT_EQ(work.AzPosition, 0);
    EXPECT_EQ(work.ElPosition, 9000);

    settings.InterfaceType = int32_t(InterfaceKind::Pulse);
    Poll({0, 0});
    // The pulse request sends the same two bytes as the analog one, in the opposite order.
    EXPECT_EQ(port.writes.back(), (Bytes{0x97, 0x96}));

    const auto before = port.writes.size();
    settings.InterfaceType = int32_t(InterfaceKind::Demo);
    drive.PollPosition();
    // Demo has no box: it writes nothing and reports nothing.
    EXPECT_EQ(port.writes.size(), before);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(PollTest, SplitReplyIsCompletedWithoutANewRequestInBetween) {
    settings.InterfaceType = int32_t(InterfaceKind::Digital);
    work.AzPosition = 100;
    Read({0x21, 0x35, 0x87, 0x05});
    const auto requests = port.writes.size();  // the last of them is out
    // Only the first byte of the reply has arrived, so the request stays open for the rest.
    port.replies.push_back({0x21});
    drive.PollPosition();
    EXPECT_EQ(port.writes.size(), requests) << "a second request while a reply is arriving joins the two";
    port.replies.push_back({0x34, 0x87, 0x05});
    drive.PollPosition();
    // 0x34 makes the azimuth 312.4; this is close to the last reading, so one reply is enough.
    EXPECT_EQ(work.AzPosition, 31240);
}

// Bytes that cannot be this poll's whole reply, or a position no rotator has,
// never reach the readout and do not count as an answer.
TEST_F(PollTest, JoinedGarbledOrImplausibleRepliesAreDropped) {
    settings.InterfaceType = int32_t(InterfaceKind::Digital);
    Read({0x21, 0x35, 0x87, 0x05});  // 312.50 / 78.50
    const uint64_t good = drive.Readings();
    // Readings() counts accepted replies, so comparing it shows the bad replies below were not
    // taken as answers.
    const struct {
        const char* what;
        Bytes reply;
    } cases[] = {
        {"the tail of one reply and the head of the next", {0x87, 0x05, 0x21, 0x35, 0x87, 0x05}},
        {"a half-byte above 9", {0x2A, 0x35, 0x87, 0x05}},
        {"the unused half-byte above 9", {0x21, 0x35, 0x87, 0xF5}},
        {"an azimuth above 360.0", {0x21, 0x45, 0x87, 0x05}},
        {"an elevation above 90.0", {0x21, 0x35, 0x59, 0x05}},
    };
    // Each case goes through Read, so even two identical bad replies in a row do not get past.
    // DecodeDigital alone accepts a high half-byte above 9 in the fourth byte, but the poll drops
    // it.
    for (const auto& c : cases) {
        Read(c.reply);
        EXPECT_EQ(work.AzPosition, 31250) << c.what;
        EXPECT_EQ(work.ElPosition, 7850) << c.what;
        EXPECT_EQ(drive.Readings(), good) << c.what;
    }
    // A stray plausible reading far from the last is used only once confirmed.
    Poll({0x10, 0x00, 0x10, 0x00});  // 1.0 / 1.0
    EXPECT_EQ(work.AzPosition, 31250);
    // The second agreeing reply confirms it: 1.0 degree is 100 hundredths.
    Poll({0x10, 0x00, 0x10, 0x00});
    EXPECT_EQ(work.AzPosition, 100);
}

TEST_F(PollTest, ReplyThatNeverCompletesIsGivenUpAndAskedForAgain) {
    settings.InterfaceType = int32_t(InterfaceKind::Digital);
    drive.PollPosition();
    port.replies.push_back({0x21, 0x35, 0x87});
    // Three of four bytes are in; the drive keeps waiting for the fourth.
    drive.PollPosition();
    const auto requests = port.writes.size();
    // One millisecond short of the reply wait nothing new is sent; at exactly the wait the partial
    // reply is dropped, counted as bad, and a new request goes out.
    now += drive.ReplyWaitMs() - 1;
    drive.PollPosition();
    EXPECT_EQ(port.writes.size(), requests);
    now += 1;
    drive.PollPosition();
    EXPECT_EQ(port.writes.size(), requests + 1);
    EXPECT_EQ(drive.BadReplies(), 1u);
}

TEST_F(PollTest, SilentBoxStopsBothMotorsEndsTrackingOnceAndRecovers) {
    settings.InterfaceType = int32_t(InterfaceKind::Digital);
    Read({0x21, 0x35, 0x87, 0x05});
    // The silence period has a floor of 1500 ms and grows with the poll timer: 1000 ms gives 3000.
    EXPECT_EQ(ReplyWatchdog::PeriodFor(50), 1500u);
    EXPECT_EQ(ReplyWatchdog::PeriodFor(1000), 3000u);
    drive.AzRunCWCommand();
    drive.ElRunUpCommand();
    state.AutoTrackOn = true;
    port.writes.clear();
    const uint64_t lastGood = now;
    while (!drive.Silent() && now < lastGood + 5000) {  // polls, no answers
        now += 50;
        drive.PollPosition();
    }
    ASSERT_TRUE(drive.Silent());
    EXPECT_GT(now - lastGood, 1500u);
    // Polls come every 50 ms, so silence must be found within two polls of the period running out.
    EXPECT_LE(now - lastGood, 1600u);
    EXPECT_FALSE(drive.AnyMotorOn());
    EXPECT_FALSE(state.AutoTrackOn);
    const Bytes stop{0x08, 0x10};
    // The two stop bytes must go out together as a single write.
    EXPECT_NE(std::search(port.writes.begin(), port.writes.end(), &stop, &stop + 1), port.writes.end());
    // Two more seconds of silence show the silent-box message is given only once.
    for (int i = 0; i < 40; ++i) {
        now += 50;
        drive.PollPosition();
    }
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, kSilentBoxText);
    // Replies return: the readouts are live again.
    Read({0x21, 0x35, 0x87, 0x05});
    EXPECT_FALSE(drive.Silent());
}

TEST_F(PollTest, PulsesMoveTheCountedPositionOnlyWhileTheHostDrivesAndWrap) {
    settings.InterfaceType = int32_t(InterfaceKind::Pulse);
    work.AzPosition = 20;
    work.ElPosition = 1000;
    // Idle motors: the lines toggle, nothing is counted.
    Poll({255, 255});
    Poll({0, 0});
    EXPECT_EQ(state.AzPulseCount, 0);
    EXPECT_EQ(work.AzPosition, 20);

    drive.AzRunCCWCommand();
    drive.ElRunUpCommand();
    // Each pass is one low-to-high change on each line, so three passes give three pulses while
    // the host drives.
    for (int i = 0; i < 3; ++i) {
        Poll({255, 255});
        Poll({0, 0});
    }
    EXPECT_EQ(state.AzPulseCount, 3);
    EXPECT_EQ(state.ElPulseCount, 3);
    // 10 pulses per degree: 10 hundredths a pulse; below 0 continues at 359.90.
    EXPECT_EQ(work.AzPosition, 35990);  // 20, 10, 0, then -10 wraps
    EXPECT_NEAR(double(work.ElPosition), 1015, 1e-9);  // 5 hundredths a pulse
    EXPECT_EQ(state.AzLineLabel, LineLabel::Black);
}

TEST_F(PollTest, ClosedPortSkipsDigitalSilentlyAndReportsLevelPollsOnce) {
    // With the port closed, a digital poll neither writes nor reports, while a pulse poll reports
    // the closed port, once across five polls.
    port.open = false;
    settings.InterfaceType = int32_t(InterfaceKind::Digital);
    drive.PollPosition();
    EXPECT_TRUE(messages.log.empty());

    settings.InterfaceType = int32_t(InterfaceKind::Pulse);
    for (int i = 0; i < 5; ++i) drive.PollPosition();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, kClosedPortText);
    EXPECT_TRUE(port.writes.empty());

    // Reopening resets the once-only report, so closing the port again brings the message back.
    port.Reopen();
    port.open = false;
    drive.PollPosition();
    EXPECT_EQ(messages.log.size(), 2u);  // shown again after the port was reopened
}

TEST(ComPortMap, DefaultsAndMapFileLines) {
    // The process id keeps concurrent runs from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() / ("korvo-comports-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "ComPorts.ini").string();
    {
        std::ofstream out(file);
        // Names match regardless of case, with spaces and the carriage return trimmed; the first
        // COM1 line wins over the later one. An empty value, a line starting with #, and a line
        // without = are passed over.
        out << "; rotator adapters\n[ComPorts]\n  com1 = /dev/ttyUSB0 \r\nCOM1=/dev/ignored\n"
               "COM2=\n# COM3=/dev/commented\nCOM7=/dev/pts/9\nnot a line\n";
    }
    struct Case {
        const char* name;
        const char* withFile;
        const char* without;
    } cases[] = {
        {"COM1", "/dev/ttyUSB0", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1", "/dev/ttyS1"},
        {"COM3", "/dev/ttyS2", "/dev/ttyS2"},   {"COM4", "/dev/ttyS3", "/dev/ttyS3"},
        {"COM7", "/dev/pts/9", "COM7"},         {"/dev/ttyACM0", "/dev/ttyACM0", "/dev/ttyACM0"},
    };
    // Without a map file COM1 to COM4 fall back to /dev/ttyS0 to /dev/ttyS3, COM7 has no default
    // and comes back as given, and a device path is returned unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolvePortDevice(c.name, file), c.withFile);
        EXPECT_EQ(ResolvePortDevice(c.name, (dir / "missing.ini").string()), c.without);
    }
    std::filesystem::remove_all(dir);
}

TEST(SerialChoices, ListIndexesSelectValuesAndDefaultsLeaveTheDriverAlone) {
    // Each list index picks a value; index 0, indexes past the end and -1 give 0, which leaves the
    // driver's own baud rate.
    EXPECT_EQ(BaudForIndex(7), 9600);
    EXPECT_EQ(BaudForIndex(17), 256000);
    for (int32_t leave : {0, 18, 19, -1}) EXPECT_EQ(BaudForIndex(leave), 0) << leave;
    // The data bits are the index plus 3, with index 0 meaning leave.
    EXPECT_EQ(DataBitsForIndex(1), 4);
    EXPECT_EQ(DataBitsForIndex(5), 8);
    EXPECT_EQ(DataBitsForIndex(0), 0);
    EXPECT_EQ(StopBitsForIndex(2), StopBitsChoice::OneAndHalf);
    EXPECT_EQ(StopBitsForIndex(4), StopBitsChoice::Leave);
    EXPECT_EQ(ParityForIndex(4), ParityChoice::Mark);
    EXPECT_EQ(ParityForIndex(6), ParityChoice::Leave);
    EXPECT_EQ(LineControlForIndex(2), LineControl::Handshake);
    EXPECT_EQ(XonXoffForIndex(7), XonXoffMode::Disable);
}

}  // namespace
}  // namespace korvo
