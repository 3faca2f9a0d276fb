// The main frame's side of the review window's server actions: the ServerActionHost that
// reaches the run state, the session, the make-questions state, the progress bar, STOP and
// the sheet selector of one main frame, and nothing once that frame has gone.
#pragma once

#include <memory>

class FrameHost;

namespace review {

class ServerActionHost;

std::shared_ptr<ServerActionHost> make_frame_server_action_host(FrameHost& frame);

// Fills the server entries of the frame's review actions with the frame's host.
void install_frame_server_actions(FrameHost& frame);

}  // namespace review
