// X displays that do not take a connection, for the program's start: one
// where no server listens, and a server that refuses every client.
#pragma once

#include <string>
#include <thread>

namespace tessarine::testing {

// A local display name, ":N", with no X server behind it: neither its
// socket file nor its abstract socket exists.
std::string AbsentXDisplay();

// An X server on 127.0.0.1 that answers every connection's setup with
// "Failed" and kRefusalReason, as a server does to a client without the
// display's key; it stops when destroyed.
class RefusingXServer {
 public:
  static constexpr char kRefusalReason[] = "No protocol specified";

  RefusingXServer();
  ~RefusingXServer();
  RefusingXServer(const RefusingXServer&) = delete;
  RefusingXServer& operator=(const RefusingXServer&) = delete;

  // Its display name, "127.0.0.1:N"; empty when it could not listen.
  const std::string& Display() const { return display_; }

 private:
  void Serve();

  int listener_ = -1;
  std::string display_;
  std::thread thread_;
};

}  // namespace tessarine::testing
