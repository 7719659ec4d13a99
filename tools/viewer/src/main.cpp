// The stand-in viewer: a test peer that plays the viewer's side of the wire (see README.md).

#include <string>
#include <vector>

#include "viewer_run.h"

int main(int argc, char** argv) {
    return viewer::RunViewer(std::vector<std::string>(argv + 1, argv + argc));
}
