/*
 * Reads the memory size and language from the system and keeps the screen-sleep wish. The language
 * is found by cutting a locale value down to its code and looking that up in a fixed table. The
 * wish and its hook are shared by the whole process and may be set in either order, since setting
 * either one calls an installed hook with the current wish.
 */
#include "platform/engine/sysinfo.h"

#include "platform/engine/log.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <utility>

namespace gw {
namespace {

struct LanguageName {
    const char* code;  // ISO 639-1, or 639-2 where a locale commonly uses it
    const char* name;
};

// Several codes may share one name: nb, nn and no all give Norwegian.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},   {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},     {"en", "English"},    {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},    {"fi", "Finnish"},    {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},    {"hu", "Hungarian"},  {"id", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},     {"lt", "Lithuanian"},
    {"lv", "Latvian"},   {"nb", "Norwegian"},  {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"nl", "Dutch"},     {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"},   {"sh", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sr", "SerboCroatian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

bool g_screenSleep = true;
std::function<void(bool)>& sleepHook() {
    static std::function<void(bool)> hook;
    return hook;
}

}  // namespace

int SystemInfo::memoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        Log::warning("The system did not report its memory size.");
        return 0;
    }
    // Widening before the multiplication avoids overflow where long has 32 bits. For example,
    // 4194304 pages of 4096 bytes give 16384.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024LL * 1024LL));
}

std::string SystemInfo::languageOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; "C" and "POSIX" name no language.
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // The cast to unsigned char matters because tolower is undefined for negative values other
        // than EOF.
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& l : kLanguages)
        if (code == l.code) return l.name;
    // "pt_BR" stops at the underscore and matches "pt", while "C" becomes "c" and ends here.
    return "Unknown";
}

std::string SystemInfo::systemLanguage() {
    // An empty variable counts as unset, as in the C library's own lookup.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first non-empty variable decides even if its language is unknown: LC_ALL=C with
        // LANG=de_DE gives "Unknown".
        if (v && *v) return languageOfLocale(v);
    }
    return "Unknown";
}

void SystemInfo::setScreenSleep(bool allowed) {
    g_screenSleep = allowed;
    if (sleepHook()) sleepHook()(allowed);
}

bool SystemInfo::screenSleepAllowed() { return g_screenSleep; }

void SystemInfo::setScreenSleepHook(std::function<void(bool)> hook) {
    sleepHook() = std::move(hook);
    // An empty function removes the hook, and then nothing is called.
    if (sleepHook()) sleepHook()(g_screenSleep);
}

}  // namespace gw
