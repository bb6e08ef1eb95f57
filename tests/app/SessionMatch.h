#pragma once
// Comparing a control answer with the one a document or test expects: the same keys and
// array lengths, numbers within 1e-6, and "..." standing for any value. Also reads the
// example sessions that documents carry.
#include <nlohmann/json.hpp>

#include <cmath>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace sky::test {

inline bool AnswerMatches(const nlohmann::json& expected, const nlohmann::json& actual) {
    if (expected.is_string() && expected.get<std::string>() == "...") return true;
    if (expected.is_number() && actual.is_number()) {
        double e = expected.get<double>(), a = actual.get<double>();
        return std::fabs(e - a) <= 1e-6 * std::fmax(1.0, std::fabs(e));
    }
    if (expected.type() != actual.type()) return false;
    if (expected.is_object()) {
        if (expected.size() != actual.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            auto found = actual.find(it.key());
            if (found == actual.end() || !AnswerMatches(it.value(), *found)) return false;
        }
        return true;
    }
    if (expected.is_array()) {
        if (expected.size() != actual.size()) return false;
        for (size_t i = 0; i < expected.size(); ++i)
            if (!AnswerMatches(expected[i], actual[i])) return false;
        return true;
    }
    return expected == actual;
}

// A document's first ```session block: "> " lines are the requests (one a line, in order),
// "< " lines the answers it documents. Both are empty when the document has no such block.
// `command` holds the arguments of the last "./build/app/skyline ..." line above the block
// (split at spaces; the page's commands use no quoting), empty when there is none.
struct DocumentedSession {
    std::string requests;
    std::vector<nlohmann::json> expected;
    std::vector<std::string> command;
};

inline DocumentedSession ReadDocumentedSession(std::istream& doc) {
    static const std::string kProgram = "./build/app/skyline";
    DocumentedSession s;
    std::string line;
    bool inSession = false;
    while (std::getline(doc, line)) {
        if (line == "```session") { inSession = true; continue; }
        if (inSession && line == "```") break;
        if (!inSession) {
            const size_t at = line.find_first_not_of(' ');
            if (at != std::string::npos && line.compare(at, kProgram.size() + 1, kProgram + " ") == 0) {
                std::istringstream words(line.substr(at + kProgram.size()));
                s.command.clear();
                for (std::string word; words >> word;) s.command.push_back(word);
            }
            continue;
        }
        if (line.rfind("> ", 0) == 0) s.requests += line.substr(2) + "\n";
        else if (line.rfind("< ", 0) == 0) s.expected.push_back(nlohmann::json::parse(line.substr(2)));
    }
    return s;
}

}  // namespace sky::test
