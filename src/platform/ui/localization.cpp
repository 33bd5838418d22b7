/*
 * Looks up interface texts by key in one table per language. A lookup first settles the language,
 * from the preference or English, then loads that language's table if it has not been read yet.
 * Everything works on one shared State, with no locking. setLanguage(), reload() and setTable()
 * end a change with notify(), which calls the listeners.
 */
#include "platform/ui/localization.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resource_path.h"

namespace gw {

namespace {

struct State {
    std::string language;  // empty until first use
    // std::less<> lets find() take a string_view without building a string.
    std::map<std::string, std::map<std::string, std::string, std::less<>>> tables;
    std::set<std::string> loaded;  // languages whose file has been read (or replaced)
    std::set<std::string> reported;  // "language/key" already logged as missing
    std::vector<std::pair<int, std::function<void()>>> listeners;
    // reset() leaves this running, so an old id cannot remove a listener added later.
    int nextListener = 0;
};

State& state() {
    static State s;
    return s;
}

bool known(std::string_view name) {
    for (const auto& l : Localization::knownLanguages())
        if (l == name) return true;
    return false;
}

void loadFile(const std::string& lang) {
    State& s = state();
    if (s.loaded.count(lang)) return;
    // Marked before reading, so a missing or broken file is tried and logged once, not at every
    // lookup, until reload() or reset().
    s.loaded.insert(lang);
    auto& table = s.tables[lang];
    auto path = ResourcePath::localisation(lang + ".json");
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::warning("Localization: no table for " + lang + " (" + path.string() + ")");
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The false argument turns parse errors into a discarded value instead of an exception.
    auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::error("Localization: " + path.string() + " is not a JSON object of key -> text");
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            Log::warning("Localization: " + path.string() + ": the value of \"" + it.key() + "\" is not a text");
            continue;
        }
        table[it.key()] = it.value().get<std::string>();
    }
}

// The pointer leads into the table and is good only until reload(), setTable() or reset() changes
// it.
const std::string* lookup(const std::string& lang, std::string_view key) {
    loadFile(lang);
    auto& table = state().tables[lang];
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

void ensureLanguage() {
    State& s = state();
    if (!s.language.empty()) return;
    std::string stored = Prefs::store().getString("lang");
    s.language = known(stored) ? stored : "English";
}

void notify() {
    // Listeners may add or remove listeners while being called, so walk a copy; one removed during
    // the pass is still called in it.
    auto copy = state().listeners;
    for (auto& l : copy)
        if (l.second) l.second();
}

}  // namespace

const std::vector<std::string>& Localization::knownLanguages() {
    static const std::vector<std::string> langs = {"English", "Italian", "French", "German", "Spanish"};
    return langs;
}

const std::string& Localization::language() {
    ensureLanguage();
    return state().language;
}

bool Localization::setLanguage(std::string_view name) {
    if (!known(name)) {
        Log::warning("Localization: unknown language \"" + std::string(name) + "\"");
        return false;
    }
    // Settle the stored language before comparing: with "lang" set to French, a first
    // setLanguage("French") then counts as no change and notifies nobody.
    ensureLanguage();
    if (state().language == name) return true;
    state().language = std::string(name);
    notify();
    return true;
}

std::string Localization::get(std::string_view key) {
    ensureLanguage();
    const std::string& lang = state().language;
    if (const std::string* t = lookup(lang, key)) return *t;
    std::string id = lang + "/" + std::string(key);
    if (state().reported.insert(id).second)
        Log::warning("Localization: missing key \"" + std::string(key) + "\" for " + lang);
    return std::string(key);
}

bool Localization::exists(std::string_view key) {
    ensureLanguage();
    return lookup(state().language, key) != nullptr;
}

int Localization::addListener(std::function<void()> f) {
    state().listeners.push_back({++state().nextListener, std::move(f)});
    return state().nextListener;
}

void Localization::removeListener(int id) {
    auto& ls = state().listeners;
    for (auto it = ls.begin(); it != ls.end(); ++it)
        if (it->first == id) {
            ls.erase(it);
            return;
        }
}

// The language stays as it is. Tables are gone before notify(), so listeners that call get() read
// the files anew; tables given to setTable() are dropped too.
void Localization::reload() {
    state().tables.clear();
    state().loaded.clear();
    state().reported.clear();
    notify();
}

void Localization::setTable(std::string_view language, std::map<std::string, std::string> table) {
    if (!known(language)) {
        Log::warning("Localization: unknown language \"" + std::string(language) + "\"");
        return;
    }
    std::string lang(language);
    auto& t = state().tables[lang];
    t.clear();
    for (auto& [k, v] : table) t[k] = std::move(v);
    // Without this mark the next lookup would read the file and write its texts over these.
    state().loaded.insert(lang);
    // Forget this language's reports, those starting with "French/" for French, so a key still
    // missing is logged again.
    for (auto it = state().reported.begin(); it != state().reported.end();)
        it = it->rfind(lang + "/", 0) == 0 ? state().reported.erase(it) : std::next(it);
    notify();
}

void Localization::reset() {
    State& s = state();
    s.language.clear();
    s.tables.clear();
    s.loaded.clear();
    s.reported.clear();
    s.listeners.clear();
}

}  // namespace gw
