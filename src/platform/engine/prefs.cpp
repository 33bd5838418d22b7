/*
 * Keeps typed values in one sorted map and, for the file-backed store, saves them as a JSON
 * document with a section for each type. Setters check keys and values first, then go through
 * put(), which raises dirty_ only on a real change. The file is read once, in the constructor; one
 * that cannot be read or parsed ends in a log line and default values. save() writes the entire
 * map to a temporary file that then replaces the old one. One store at a time is current for the
 * process.
 */
#include "platform/engine/prefs.h"

#include "platform/engine/log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iterator>
#include <system_error>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// nlohmann throws on invalid UTF-8 when writing, so such text is refused before it gets in.
bool validUtf8(std::string_view s) {
    // The lead byte gives the number of continuation bytes and the first bits of the code point;
    // each continuation byte adds six more. For the bytes C3 A9, C3 & 1F is 3, and 3 << 6 joined
    // with 29 (hex) is E9, so the result is U+00E9. Empty text is valid.
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // A stray continuation byte (80 to BF) or a byte from F8 up cannot begin a sequence.
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // text is refused before it is read.
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

// Each setter calls this before put(), because a single bad key would make dump() throw and keep
// all the other values from being saved.
bool acceptKey(const std::string& key) {
    if (validUtf8(key)) return true;
    Log::warning("Preference key is not valid UTF-8; the value was not stored.");
    return false;
}

std::string errnoText(int err) { return std::strerror(err); }

// Local time as YYYYMMDD-HHMMSS: 15 characters and the terminator, within buf. Two calls in one
// second give the same text, hence the counter in load().
std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Parses the stored document into values; returns an explanation when it is not a preference file.
std::string parseDocument(const std::string& text, std::map<std::string, PrefStore::Value>& out) {
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return "not valid JSON";
    if (!doc.is_object()) return "the top level is not an object";
    // The index s ties a section to its type: 0 int, 1 float, 2 string. A missing section counts
    // as empty; other top-level members are ignored, so the next save drops them.
    const char* sections[] = {"ints", "floats", "strings"};
    for (int s = 0; s < 3; ++s) {
        auto it = doc.find(sections[s]);
        if (it == doc.end()) continue;
        if (!it->is_object()) return std::string("\"") + sections[s] + "\" is not an object";
        for (const auto& [key, v] : it->items()) {
            const std::string where = std::string("\"") + sections[s] + "\" entry \"" + key + "\"";
            PrefStore::Value value;
            if (s == 0) {
                // The parser keeps negative integers as signed and the others as unsigned, and
                // is_number_integer() is true for both. So -5 is checked here and 7 in the next
                // branch, where 3000000000 is refused as above INT_MAX. A number written as 3.0 is
                // not an integer.
                if (v.is_number_integer() && !v.is_number_unsigned()) {
                    const auto n = v.get<int64_t>();
                    if (n < INT_MIN || n > INT_MAX) return where + " is out of range";
                    value = static_cast<int>(n);
                } else if (v.is_number_unsigned()) {
                    const auto n = v.get<uint64_t>();
                    if (n > static_cast<uint64_t>(INT_MAX)) return where + " is out of range";
                    value = static_cast<int>(n);
                } else {
                    return where + " is not an integer";
                }
            } else if (s == 1) {
                if (!v.is_number()) return where + " is not a number";
                // Whole numbers pass too, so 2 reads as 2.0. The finiteness test follows the
                // narrowing, because 1e300 fits a double but not a float.
                const auto f = static_cast<float>(v.get<double>());
                if (!std::isfinite(f)) return where + " is out of range";
                value = f;
            } else {
                if (!v.is_string()) return where + " is not a string";
                value = v.get<std::string>();
            }
            // All sections share one map, so a key has one type only; the same key in "ints" and
            // "strings" makes the whole document invalid.
            if (!out.emplace(key, std::move(value)).second) return "key \"" + key + "\" appears twice";
        }
    }
    return {};
}

// Widening a float to double is exact, so the cast back in parseDocument() restores the same
// float. All three sections are written, even when empty.
std::string buildDocument(const std::map<std::string, PrefStore::Value>& values) {
    json ints = json::object(), floats = json::object(), strings = json::object();
    for (const auto& [key, v] : values) {
        if (const int* i = std::get_if<int>(&v)) ints[key] = *i;
        else if (const float* f = std::get_if<float>(&v)) floats[key] = static_cast<double>(*f);
        else strings[key] = std::get<std::string>(v);
    }
    json doc = json::object();
    doc["ints"] = std::move(ints);
    doc["floats"] = std::move(floats);
    doc["strings"] = std::move(strings);
    return doc.dump(1, '\t') + "\n";
}

}  // namespace

// ---- PrefStore ----

int PrefStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // A value of another type counts as absent: after setFloat("x", 1), getInt("x", 5) gives 5
    // although hasKey("x") is true.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float PrefStore::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefStore::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void PrefStore::put(const std::string& key, Value v) {
    // try_emplace() gets a copy, so v is still whole for the comparison and the move below.
    // Variants holding different types are never equal, so replacing int 1 with float 1 is a
    // change.
    auto [it, added] = values_.try_emplace(key, v);
    if (!added) {
        if (it->second == v) return;  // unchanged values leave the store clean
        it->second = std::move(v);
    }
    dirty_ = true;
}

void PrefStore::setInt(const std::string& key, int v) {
    if (acceptKey(key)) put(key, v);
}

void PrefStore::setFloat(const std::string& key, float v) {
    if (!acceptKey(key)) return;
    // JSON has no form for these; one stored would make the whole file unreadable.
    if (!std::isfinite(v)) {
        Log::warning("Preference \"" + key + "\": a float that is not finite was not stored.");
        return;
    }
    put(key, v);
}

void PrefStore::setString(const std::string& key, const std::string& v) {
    if (!acceptKey(key)) return;
    if (!validUtf8(v)) {
        Log::warning("Preference \"" + key + "\": text that is not valid UTF-8 was not stored.");
        return;
    }
    put(key, v);
}

bool PrefStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefStore::deleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void PrefStore::deleteAll() {
    // Judged before the clear, so emptying an empty store leaves it clean.
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

// ---- FilePrefStore ----

FilePrefStore::FilePrefStore(std::filesystem::path file) : file_(std::move(file)) { load(); }

// Tries XDG_DATA_HOME, then HOME, then the user database. The result is empty when none gives a
// folder; a store built on an empty path works in memory and its save() returns false.
fs::path FilePrefStore::defaultFile() {
    // Relative values of XDG_DATA_HOME are invalid by the XDG rules and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && xdg[0] == '/') return fs::path(xdg) / "groundworks" / "prefs.json";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        struct passwd pw{};
        struct passwd* found = nullptr;
        std::vector<char> buf(16384);
        // pw_dir points into buf, so the text is copied into home while buf is alive.
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return {};
    return fs::path(home) / ".local" / "share" / "groundworks" / "prefs.json";
}

// Every failure in here leaves an empty, clean store, so each read gives its default.
void FilePrefStore::load() {
    values_.clear();
    dirty_ = false;
    if (file_.empty()) {
        Log::error("Preferences: no home folder is known; preferences will not be kept.");
        return;
    }
    std::error_code ec;
    const auto st = fs::status(file_, ec);
    if (!fs::exists(st)) return;  // first run: defaults, nothing to say
    std::ifstream in(file_, std::ios::binary);
    std::string text;
    if (fs::is_regular_file(st) && in) text.assign(std::istreambuf_iterator<char>(in), {});
    if (!fs::is_regular_file(st) || !in || in.bad()) {
        Log::error("Preferences file " + file_.string() + " could not be read; starting from defaults.");
        return;
    }
    in.close();

    // parseDocument() may add entries before it meets a problem. With a separate map, values_
    // takes either the whole document or nothing.
    std::map<std::string, Value> parsed;
    const std::string problem = parseDocument(text, parsed);
    if (problem.empty()) {
        values_ = std::move(parsed);
        return;
    }

    // Keep the damaged file for inspection under a name no later save will touch.
    fs::path aside = file_;
    aside += ".damaged-" + timestamp();
    // A rename replaces an existing target, so a free name is looked for first: a second damaged
    // file in the same second gets "-1", the next "-2".
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) {
        aside = file_;
        aside += ".damaged-" + timestamp() + "-" + std::to_string(n);
    }
    fs::rename(file_, aside, ec);
    if (ec) {
        Log::error("Preferences file " + file_.string() + " is damaged (" + problem +
                   ") and could not be moved aside (" + ec.message() + "); starting from defaults.");
        return;
    }
    Log::warning("Preferences file " + file_.string() + " is damaged (" + problem + "); moved it to " +
                 aside.string() + " and starting from defaults.");
}

// Writes the full document whether or not dirty_ is set. After a failure the old file is as it was
// and dirty_ is unchanged, so a later call can try again.
bool FilePrefStore::save() {
    if (file_.empty()) return false;
    // A bare file name has no parent; "." stands in for the folder.
    const fs::path dir = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        Log::error("Preferences: could not create folder " + dir.string() + ": " + ec.message());
        return false;
    }

    std::string data;
    try {
        data = buildDocument(values_);
    } catch (const std::exception& e) {
        Log::error(std::string("Preferences could not be encoded: ") + e.what());
        return false;
    }

    // Temporary file in the same folder, so that the rename below is atomic.
    std::string tmpl = (dir / (file_.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp() writes the chosen name over the X characters, so it needs a writable,
    // NUL-terminated buffer.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        Log::error("Preferences: could not create a temporary file in " + dir.string() + ": " +
                   errnoText(errno));
        return false;
    }
    const std::string tmp(name.data());
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        // errno is saved first, as close() and unlink() may overwrite it. When fdopen() fails, the
        // descriptor is still owned here and has to be closed by hand.
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        Log::error("Preferences: could not open " + tmp + ": " + errnoText(err));
        return false;
    }
    // Each step runs only if the ones before it worked, so errno belongs to the first failure.
    // fflush() hands the data to the kernel and fsync() sends it to the disk; both precede the
    // rename, or a crash could leave the final name on a file without its data.
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = ok && std::fflush(f) == 0;
    ok = ok && ::fsync(::fileno(f)) == 0;
    int err = ok ? 0 : errno;
    // fclose() runs in every case, since it frees the stream and the descriptor. Its error counts
    // only when nothing failed earlier.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), file_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::error("Preferences could not be written to " + file_.string() + ": " + errnoText(err));
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    dirty_ = false;
    return true;
}

// ---- Prefs ----

namespace {
// Created on first use, so it is ready even during static initialisation. The pointer is never
// null, because install() replaces a null store with a memory store; store() relies on that.
std::unique_ptr<PrefStore>& current() {
    static std::unique_ptr<PrefStore> store = std::make_unique<MemoryPrefStore>();
    return store;
}
}  // namespace

PrefStore& Prefs::store() { return *current(); }

void Prefs::install(std::unique_ptr<PrefStore> store) {
    auto& cur = current();
    // The save comes before the assignment, which destroys the old store. References obtained
    // earlier from store() are dangling after that.
    if (cur && cur.get() != store.get()) cur->save();
    cur = store ? std::move(store) : std::make_unique<MemoryPrefStore>();
}

}  // namespace gw
