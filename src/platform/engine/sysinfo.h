#pragma once
// Facts about the machine the game runs on, and the screen-sleep wish that the window layer applies.

#include <functional>
#include <string>
#include <string_view>

namespace gw {

class SystemInfo {
public:
    // Total physical memory in megabytes; 0 when the system does not say.
    static int memoryMB();

    // The English name of the user's language ("Italian", "French", ...), from the first non-empty of
    // LC_ALL, LC_MESSAGES and LANG; "Unknown" when none is set or the language is not known.
    static std::string systemLanguage();
    // The same for one locale value such as "it_IT.UTF-8", "de", "pt_BR@euro".
    static std::string languageOfLocale(std::string_view locale);

    // Whether the screen may blank while the game runs. The wish is kept and handed to the hook;
    // installing a hook applies the current wish at once.
    static void setScreenSleep(bool allowed);
    static bool screenSleepAllowed();
    static void setScreenSleepHook(std::function<void(bool)> hook);
};

}  // namespace gw
