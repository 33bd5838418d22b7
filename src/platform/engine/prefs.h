#pragma once
// The key-value preference store: ints, floats and strings, a default with each read.
// A read never stores anything.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace gw {

class PrefStore {
public:
    using Value = std::variant<int, float, std::string>;
    virtual ~PrefStore() = default;

    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, const std::string& def = {}) const;
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    bool dirty() const { return dirty_; }
    // Writes pending changes to permanent storage; the in-memory store only clears the flag.
    virtual bool save() { dirty_ = false; return true; }

    const std::map<std::string, Value>& values() const { return values_; }

protected:
    void put(const std::string& key, Value v);
    std::map<std::string, Value> values_;
    bool dirty_ = false;
};

// In memory only: for tests.
class MemoryPrefStore : public PrefStore {};

// One JSON file, written atomically (temporary file, flush, rename). A damaged file is moved aside
// with a log line and the store starts from defaults.
class FilePrefStore : public PrefStore {
public:
    explicit FilePrefStore(std::filesystem::path file);
    bool save() override;
    const std::filesystem::path& file() const { return file_; }

    // $XDG_DATA_HOME/groundworks/prefs.json, else ~/.local/share/groundworks/prefs.json.
    static std::filesystem::path defaultFile();

private:
    void load();
    std::filesystem::path file_;
};

// The process-wide store the game reads and writes. Until one is installed, an in-memory store is used.
class Prefs {
public:
    static PrefStore& store();
    static void install(std::unique_ptr<PrefStore> store);  // takes ownership; the old store is saved first
};

}  // namespace gw
