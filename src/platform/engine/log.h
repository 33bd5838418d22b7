#pragma once
// The engine's log: plain lines at three levels. Game code reports failures here and returns.
// Tests capture lines with LogCapture.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // Lines also go to stderr unless muted (tests mute the echo while capturing).
    static void setEcho(bool on);
    static bool echo();
};

// Collects every line written while it lives; captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    bool contains(std::string_view fragment) const;
    int count(LogLevel level) const;
    int errors() const { return count(LogLevel::Error); }
    void clear();

private:
    friend class Log;
    void add(LogLevel level, std::string_view text);
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace gw
