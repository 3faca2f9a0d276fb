// The item pictures of past-exam chart and notice questions: GET /get_image/<name>.png
// answers 200 with a small real PNG (no authorisation asked). Scripted replies (404, a
// delay, a body that is no picture) are queued under the prefix "/get_image/"; the records
// keep the request target as sent ("target") beside the decoded path.
#include "standin.h"

namespace {

void install(httplib::Server& server, standin::State& state) {
    standin::prefix_route(server, state, "GET", "/get_image/", [](const httplib::Request&, httplib::Response& res) {
        standin::send_text(res, 200, standin::make_png(64, 40), "image/png");
    });
}

const standin::Registrar registrar("images", install);

}  // namespace
