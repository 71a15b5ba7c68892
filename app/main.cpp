// Pin Heist: the game executable. See the README for the options and the headless script.
#include <cstdio>

#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    app::Options opt;
    std::string error;
    if (!app::ParseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "pinheist: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    app::Runner runner(opt);
    return runner.Run();
}
