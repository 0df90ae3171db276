#include "core/homedata.h"
#include "core/services.h"
#include "core/timebase.h"

namespace korvo {

void DaylightCheck(void (*afterCheck)()) {
    LoadHomeData();
    const TimeZoneState tz = TimeZone().Query();
    const bool differ = (tz == TimeZoneState::Daylight && HomeStation.SummerTime == 0) ||
                        (tz == TimeZoneState::Standard && HomeStation.SummerTime == 1);
    if (differ) {
        if (Messages().Confirm("Your local time and Daylight Savings Time are different\r"
                               "Do You wish to make them the same?")) {
            HomeStation.SummerTime = HomeStation.SummerTime == 0 ? 1 : 0;
            SetSeasonText();
            SaveHomeData();
        }
    }
    // A zone without summer time (many shack computers run on UTC) or a
    // failed query says nothing: the operator's setting stands.
    if (afterCheck) afterCheck();
}

}  // namespace korvo
