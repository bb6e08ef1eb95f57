/*
 * Two answers to a request to open a link: start a desktop program for it, or just note it down.
 */
#include "app/LinkOpeners.h"

#include "platform/core/Console.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace sky::app {

void DesktopLinkOpener::Open(const std::string& url) {
    std::string program = "xdg-open";
    // The argument array needs writable characters, so it points into local copies that outlive
    // the spawn call.
    std::string link = url;
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        LogWarning("Application: cannot open link (xdg-open: " + std::string(std::strerror(rc)) + ")");
        return;
    }
    // Reaped off the frame so a slow browser start never stalls the game.
    std::thread([pid] {
        // Waiting keeps the finished child from staying a zombie; its exit status is not used.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

void RecordingLinkOpener::Open(const std::string& url) {
    m_opened.push_back(url);
    Log("Application: link not opened while headless: " + url);
}

}  // namespace sky::app
