#pragma once
// How the game opens http(s) links (Application::OpenURL has already checked the scheme).
#include "platform/core/Application.h"

#include <string>
#include <vector>

namespace sky::app {

// Desktop: hands the link to xdg-open, as an argument, never through a shell.
class DesktopLinkOpener final : public LinkOpener {
public:
    void Open(const std::string& url) override;
};

// Headless: opens nothing, records and logs the link.
class RecordingLinkOpener final : public LinkOpener {
public:
    void Open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

}  // namespace sky::app
