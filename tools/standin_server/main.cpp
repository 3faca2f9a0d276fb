// standin_server [--port N] [--quiet] [--exit-with-parent]
// Listens on 127.0.0.1 (port 0: any free port). The first line on standard output is
// "standin_server listening on http://127.0.0.1:PORT". Without --port it takes the port
// of the configured generation server address.
#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "build_settings.h"
#include "standin.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int default_port() {
    // "http://127.0.0.1:18765" -> 18765
    std::string url = build_settings::base_url;
    auto scheme = url.find("://");
    std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    auto colon = rest.rfind(':');
    if (colon != std::string::npos) {
        int p = std::atoi(rest.c_str() + colon + 1);
        if (p > 0 && p < 65536) return p;
    }
    return 18765;
}

void usage() { std::fprintf(stderr, "usage: standin_server [--port N] [--quiet] [--exit-with-parent]\n"); }

}  // namespace

int main(int argc, char** argv) {
    int port = default_port();
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long p = std::strtol(argv[++i], &end, 10);
            if (!end || *end || p < 0 || p > 65535) {
                usage();
                return 2;
            }
            port = static_cast<int>(p);
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--exit-with-parent") {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
        } else {
            usage();
            return 2;
        }
    }

    httplib::Server server;
    // a reply's head and body go out at once, as a real server's do (not held back by Nagle
    // until the client's delayed acknowledgement of the head)
    server.set_tcp_nodelay(true);
    standin::State state;
    standin::install_all(server, state);
    if (!quiet) {
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            if (req.path.rfind("/__standin/", 0) == 0) return;
            std::fprintf(stderr, "%s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
        });
    }

    const char* host = "127.0.0.1";
    int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "standin_server: cannot listen on %s:%d\n", host, port);
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::thread watcher([&] {
        while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.set_stopping();
        server.stop();
    });

    std::printf("standin_server listening on http://%s:%d\n", host, bound);
    std::fflush(stdout);
    server.listen_after_bind();
    g_stop = 1;
    watcher.join();
    return 0;
}
