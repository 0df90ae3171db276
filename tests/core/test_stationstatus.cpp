// The remote station's status record: the live figures of the present
// instant, taken without disturbing the live display, its transmit/receive
// periods, the next mutual window, and its JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "core/services.h"
#include "core/sourcefigures.h"
#include "core/stationstatus.h"
#include "core/timebase.h"
#include "core/updatenow.h"

using namespace korvo;

namespace {

ClockReading At(int hour, int minute, int second) {
    ClockReading r;
    r.Year = 2026;
    r.Month = 12;
    r.Day = 12;
    r.Hour = static_cast<uint16_t>(hour);
    r.Minute = static_cast<uint16_t>(minute);
    r.Second = static_cast<uint16_t>(second);
    return r;
}

class StationStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        HomeStation.ClockMode = "U";
        HomeLatitude = 52.81L * RadPerDeg;  // Dwingeloo
        HomeLongitude = 6.40L * RadPerDeg;
        DxStation.DxLatitude = 40.7L * RadPerDeg;  // New York
        DxStation.DxLongitude = -74.0L * RadPerDeg;
        DxStation.DxSelected = true;
        HomeStation.BandIndex = 2;  // 144 MHz
        SelectBand();
        SourceIndex = 1;
        PlannerSettings.PlanStepMinutes = 5;
        PlannerSettings.MaxSpatialOffset = 90;
        clock.Set(At(16, 30, 0));
        SetClock(&clock);
        SetMessageService(&messages);
    }
    void TearDown() override {
        SetClock(nullptr);
        SetMessageService(nullptr);
        ResetSharedState();
    }
    static int64_t Ms(int hour, int minute, int second) { return InstantMs(At(hour, minute, second)); }
    // The value of a JSON key as text (a number, null, true/false or an object's first brace).
    static std::string Value(const std::string& json, const std::string& key) {
        const std::regex re("\"" + key + "\":(null|true|false|-?[0-9.]+|\"[^\"]*\"|\\{)");
        std::smatch m;
        return std::regex_search(json, m, re) ? m[1].str() : std::string("<absent>");
    }
    FixedClock clock;
    RecordingMessageService messages;
    TNextWindowCache windows;
};

TEST_F(StationStatusTest, FiguresAreTheLiveOnesAndTheLiveRecordsStayAsTheyWere) {
    // The live display shows another instant; the status is taken for its own.
    UpdateNow();
    const TPathFigures live = PathFigures;
    const TClockState liveClock = ClockState;
    clock.Set(At(18, 0, 0));
    const TStationStatus s = TakeStationStatus({}, windows);
    EXPECT_EQ(PathFigures.HomeAzimuth, live.HomeAzimuth);
    EXPECT_EQ(PathFigures.DxDoppler, live.DxDoppler);
    EXPECT_EQ(ClockState.Hour, liveClock.Hour);
    EXPECT_EQ(ClockState.GstHours, liveClock.GstHours);

    // The figures the windows would show at 18:00.
    UpdateNow();
    EXPECT_EQ(s.UtcMs, Ms(18, 0, 0));
    EXPECT_EQ(s.Object, "Moon");
    EXPECT_NEAR(s.HomeAz, RadToDeg2(PathFigures.HomeAzimuth), 1e-9);
    EXPECT_NEAR(s.HomeEl, RadToDeg2(PathFigures.HomeElevation), 1e-9);
    ASSERT_TRUE(s.DxAz && s.DxEl && s.EchoDopplerHz && s.DxDopplerHz && s.MnrDb);
    EXPECT_NEAR(*s.DxAz, PathFigures.DxAzimuth * DegPerRad, 1e-9);
    EXPECT_NEAR(*s.EchoDopplerHz, PathFigures.HomeEchoDoppler, 1e-9);
    EXPECT_NEAR(*s.DxDopplerHz, PathFigures.DxDoppler, 1e-9);
    EXPECT_EQ(s.BandMHz, 144);
    // No sky table: no sky temperature and no Dgrd, never a table of zeros.
    EXPECT_FALSE(s.SkyK);
    EXPECT_FALSE(s.DgrdDb);
}

TEST_F(StationStatusTest, OtherObjectsHaveNoDxOrDopplerFigures) {
    for (int32_t code : {2, 8, 103}) {
        SCOPED_TRACE(code);
        SourceIndex = code;
        const TStationStatus s = TakeStationStatus({}, windows);
        ReadClockUtc();  // the same instant for the live routine
        TSourceFigures f;
        ASSERT_TRUE(ComputeSourceFigures(code, f));
        EXPECT_EQ(s.Object, TrackableName(code));
        EXPECT_NEAR(s.HomeAz, f.AzimuthDeg, 1e-9);
        EXPECT_NEAR(s.HomeEl, f.ElevationDeg, 1e-9);
        const std::string json = StationStatusJson(s);
        EXPECT_EQ(Value(json, "dx"), "null");
        EXPECT_EQ(Value(json, "echo_hz"), "null");
        EXPECT_EQ(Value(json, "mnr_db"), "null");
    }
}

TEST_F(StationStatusTest, PeriodsFollowTheInstant) {
    HomeStation.SequenceShown = "Y";
    struct Case {
        int32_t period, sequence;
        ClockReading at;
        bool transmit;
        const char* ends;
    };
    const Case cases[] = {
        {0, 1, At(16, 30, 10), true, "2026-12-12T16:30:30Z"},   // one minute: 30 s each
        {0, 1, At(16, 30, 45), false, "2026-12-12T16:31:00Z"},
        {0, 2, At(16, 30, 10), false, "2026-12-12T16:30:30Z"},  // the second sequence
        {3, 1, At(16, 32, 29), true, "2026-12-12T16:32:30Z"},   // five minutes: 2.5 each
        {3, 1, At(23, 59, 59), false, "2026-12-13T00:00:00Z"},  // across midnight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IsoUtc(InstantMs(c.at)));
        HomeStation.TxPeriod = c.period;
        HomeStation.TxSequence = c.sequence;
        const TStationStatus s = TakeStationStatusAt(InstantMs(c.at), {}, windows);
        ASSERT_TRUE(s.PeriodKnown);
        EXPECT_EQ(s.Transmit, c.transmit);
        EXPECT_EQ(IsoUtc(s.PeriodEndsMs), c.ends);
    }
    HomeStation.SequenceShown = "N";
    EXPECT_EQ(Value(StationStatusJson(TakeStationStatus({}, windows)), "period"), "null");
}

TEST_F(StationStatusTest, NextMutualWindowIsThePlannersAndOneUnderWayCounts) {
    const int64_t now = Ms(16, 30, 0);
    const auto w = FindNextMutualWindow(now);
    ASSERT_TRUE(w);
    ASSERT_LT(w->StartMs, w->EndMs);
    EXPECT_GE(w->EndMs, now);
    EXPECT_LE(w->StartMs, now + 2 * 86400000LL);
    // Both stations see the moon at its start and its end; a step before it
    // they do not both see it clearly. (The planner's home test is on the
    // geocentric elevation in whole degrees, which parallax puts above the
    // topocentric one the status gives by less than a degree.)
    auto at = [](int64_t ms) {
        TNextWindowCache unused;
        return TakeStationStatusAt(ms, {}, unused);
    };
    auto mutual = [&](int64_t ms) {
        const TStationStatus s = at(ms);
        return s.HomeEl > 0 && s.DxEl && *s.DxEl > 0;
    };
    auto clearly = [&](int64_t ms) {
        const TStationStatus s = at(ms);
        return s.HomeEl > 1 && s.DxEl && *s.DxEl > 0;
    };
    EXPECT_TRUE(mutual(w->StartMs));
    EXPECT_TRUE(mutual(w->EndMs));
    EXPECT_FALSE(clearly(w->StartMs - 5 * 60000));
    // From inside it, the same window is found, open.
    const int64_t inside = (w->StartMs + w->EndMs) / 2;
    const auto again = FindNextMutualWindow(inside);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->StartMs, w->StartMs);
    EXPECT_EQ(again->EndMs, w->EndMs);
    EXPECT_EQ(Value(StationStatusJson(TakeStationStatusAt(inside, {}, windows)), "open"), "true");
    // After it ends, a later one.
    const auto later = FindNextMutualWindow(w->EndMs + 60 * 60000);
    ASSERT_TRUE(later);
    EXPECT_GT(later->StartMs, w->EndMs);

    DxStation.DxSelected = false;
    EXPECT_FALSE(FindNextMutualWindow(now));
    EXPECT_EQ(Value(StationStatusJson(TakeStationStatus({}, windows)), "next_window"), "null");
}

TEST_F(StationStatusTest, JsonHoldsEveryKeyAndNullsWhatIsAbsent) {
    TStationInputs in;
    std::string json = StationStatusJson(TakeStationStatus(in, windows));
    for (const char* key : {"utc", "object", "home", "dx", "antenna", "tracking", "doppler", "dgrd_db", "mnr_db",
                            "sky_k", "period", "next_window", "message", "rx_hz", "tx_hz", "mode", "reason"})
        EXPECT_NE(Value(json, key), "<absent>") << key;
    EXPECT_EQ(Value(json, "utc"), "\"2026-12-12T16:30:00Z\"");
    EXPECT_EQ(Value(json, "antenna"), "null");  // nothing read yet
    EXPECT_EQ(Value(json, "mode"), "null");     // no radio link
    EXPECT_EQ(Value(json, "rx_hz"), "null");
    EXPECT_EQ(Value(json, "reason"), "null");
    EXPECT_EQ(Value(json, "message"), "null");

    in.Antenna = {true, 123.456L, -0.001L, -1, 1};
    in.Tracking = {true, false, true, "end stop CW"};
    in.Doppler.Mode = "dx";
    in.Doppler.On = true;
    in.Doppler.Link = "Linked";
    in.Doppler.DialHz = 144100000.0L;
    in.Doppler.RxHz = 144099650.4L;
    in.Doppler.TxHz = 144100349.6L;
    in.LastMessage = "A \"quoted\"\r\n\x01 text \xff";
    in.LastMessageMs = Ms(16, 29, 1);
    json = StationStatusJson(TakeStationStatus(in, windows));
    EXPECT_NE(json.find("\"antenna\":{\"az\":123.46,\"el\":0.00,\"az_motor\":\"ccw\",\"el_motor\":\"up\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"tracking\":{\"on\":true,\"parking\":false,\"remote\":true,\"reason\":\"end stop CW\"}"),
              std::string::npos)
        << json;
    EXPECT_EQ(Value(json, "rx_hz"), "144099650");
    EXPECT_EQ(Value(json, "mode"), "\"dx\"");
    EXPECT_NE(json.find("\"text\":\"A \\\"quoted\\\"\\u000d\\u000a\\u0001 text \\ufffd\",\"utc\":\"2026-12-12T16:29:01Z\""),
              std::string::npos)
        << json;
}

TEST_F(StationStatusTest, JsonStringsAreAlwaysValid) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\x95", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8c\x95\""},  // é € 🌕 pass
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},       // an overlong slash
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},        // cut short
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\\/\x7f", "\"\\\\/\\u007f\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out);
}

}  // namespace
