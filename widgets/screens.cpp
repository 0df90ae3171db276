#include "widgets/screens.h"

namespace korvo {

TScreens& Screens() {
    static TScreens screens;
    return screens;
}

}  // namespace korvo
