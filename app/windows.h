// The program's windows, created in their fixed order and wired together.
#pragma once

#include <memory>

#include "main/form3.h"
#include "main/general.h"
#include "planning/form5.h"

namespace korvo {

struct AppWindows {
    AppWindows();
    ~AppWindows();
    // Hides the windows that start hidden and shows the main window.
    void Start();

    std::unique_ptr<TGeneral> General;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TForm5> Form5;
};

}  // namespace korvo
