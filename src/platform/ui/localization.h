#pragma once
// The interface language and its text tables. One JSON file per language in content/localisation
// ("English.json", "Italian.json", "French.json", "German.json", "Spanish.json"), each an object of
// key -> text. Tables load on first use. A key missing from the current language's table gives the
// key itself, with one log line per key and language.
//
// The starting language is the preference "lang" when it names one of the five languages, else
// English; setLanguage() does not store anything (the menu stores "lang" itself).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class Localization {
public:
    static const std::vector<std::string>& knownLanguages();  // English, Italian, French, German, Spanish

    static const std::string& language();
    // One of the known languages; anything else is refused with a log line and changes nothing.
    // A change notifies the listeners (labels with a key re-read their text).
    static bool setLanguage(std::string_view name);

    // The text of a key in the current language, or the key itself when the table lacks it.
    static std::string get(std::string_view key);
    static bool exists(std::string_view key);

    // Listeners of language changes; the id is for removeListener.
    static int addListener(std::function<void()> f);
    static void removeListener(int id);

    // Reads every language file again (content changed, or the content folder was moved).
    static void reload();
    // Replaces a language's table (tests and generated content). The language must be a known one.
    static void setTable(std::string_view language, std::map<std::string, std::string> table);
    // Back to the state of a fresh process: tables unloaded, language unset (read again on first use),
    // listeners and the logged-once memory cleared.
    static void reset();
};

}  // namespace gw
