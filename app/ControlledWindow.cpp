#include "app/ControlledWindow.h"

#include "app/HeadlessRunner.h"
#include "platform/control/ControlConsole.h"
#include "platform/core/World.h"
#include "platform/render/Window.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace sky::app {

namespace {

// Lines of the request stream, read on their own thread so that waiting for the next request
// never stops the window from answering its own events.
class LineReader {
public:
    explicit LineReader(std::istream& in) : m_state(std::make_shared<State>()) {
        // Standard input is tied to standard output: each read would flush the answers from
        // this thread while the main thread writes them, and an answer could go out twice.
        in.tie(nullptr);
        m_thread = std::thread([state = m_state, &in] {
            std::string line;
            while (std::getline(in, line)) {
                std::lock_guard lock(state->mutex);
                state->lines.push_back(std::move(line));
                state->ready.notify_one();
            }
            std::lock_guard lock(state->mutex);
            state->ended = true;
            state->ready.notify_one();
        });
    }
    ~LineReader() {
        std::unique_lock lock(m_state->mutex);
        // A reader still waiting on an open terminal or pipe cannot be woken; it ends with the
        // process and touches only the state it shares.
        if (m_state->ended) {
            lock.unlock();
            m_thread.join();
        } else {
            m_thread.detach();
        }
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, waiting at most `wait`; nullopt when none came in that time.
    std::optional<std::string> Next(std::chrono::milliseconds wait) {
        std::unique_lock lock(m_state->mutex);
        m_state->ready.wait_for(lock, wait, [&] { return !m_state->lines.empty() || m_state->ended; });
        if (m_state->lines.empty()) return std::nullopt;
        std::string line = std::move(m_state->lines.front());
        m_state->lines.pop_front();
        return line;
    }
    // True once the input has ended and every line has been taken.
    bool finished() {
        std::lock_guard lock(m_state->mutex);
        return m_state->ended && m_state->lines.empty();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::string> lines;
        bool ended = false;
    };
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace

int RunControlledWindow(World& world, HeadlessRunner& runner, const WindowOptions& window, std::istream& in,
                        std::ostream& out, std::ostream& err) {
    std::string error;
    std::unique_ptr<WindowHost> host = WindowHost::Open(world, window, error);
    if (!host) {
        err << "skyline: cannot open the game window (" << error << ").\n"
            << "No display or no OpenGL 3.3? Run `skyline --headless --control` to drive the game without a window.\n";
        return 2;
    }
    bool closed = false;
    ControlConsole console(world);
    runner.Attach(console);
    console.SetFrameFunction([&](float dt) {
        if (!host->PumpEvents()) closed = true;
        runner.Frame(dt);
        host->Present();
    });
    LineReader reader(in);
    while (!closed && !console.quitRequested() && !world.application.quitRequested) {
        if (!host->PumpEvents()) break;
        std::optional<std::string> line = reader.Next(std::chrono::milliseconds(10));
        if (!line) {
            if (reader.finished()) break;
            continue;
        }
        if (line->find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string answer = console.HandleLine(*line);
        host->FlushScreenshots();
        out << answer << '\n';
        out.flush();
    }
    return world.application.quitRequested ? world.application.quitCode : 0;
}

}  // namespace sky::app
