#include "tracking/hamlibport.h"

#include "tracking/rotorprotocol.h"

namespace korvo {

void HamlibPort::WriteBytes(const uint8_t* data, std::size_t size) {
    if (!open_) throw SerialError(kClosedPortText);
    bool azStop = false, elStop = false;
    int az = 0, el = 0;  // moves to start
    for (std::size_t i = 0; i < size; ++i) {
        switch (data[i]) {
            case rotor::AzStop: azStop = true; az = 0; break;
            case rotor::ElStop: elStop = true; el = 0; break;
            case rotor::AzRunCW: az = int(HamlibMove::CW); break;
            case rotor::AzRunCCW: az = int(HamlibMove::CCW); break;
            case rotor::ElRunUp: el = int(HamlibMove::Up); break;
            case rotor::ElRunDown: el = int(HamlibMove::Down); break;
            default: break;  // polls: the Hamlib drive reads the position itself
        }
    }
    // Hamlib's stop halts both axes. The other axis is not started again:
    // a stop never ends in a running motor.
    if (azStop || elStop) rotator_.Stop();
    if (az) rotator_.Move(HamlibMove(az));
    if (el) rotator_.Move(HamlibMove(el));
}

}  // namespace korvo
