// The version every program reports (--version, the "Version" menu): the
// project version, followed by the git description when built from a
// checkout. Defined in a source the build generates (target korvo_version),
// which only the programs link, so that a commit relinks three programs and
// no test.
#pragma once

namespace korvo {
const char* KorvoVersion();
}
