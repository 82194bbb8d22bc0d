/*
 * Gives the start tests two displays that fail in different ways: a number no socket is using, and
 * a loopback server that refuses its clients one after another on a thread of its own. The
 * constructor starts that thread last, once the listener and the display name are set. The
 * destructor shuts the listener down to end the accept loop, joins the thread and then closes the
 * socket.
 */
#include "tests/cli/x_displays.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace tessarine::testing {

namespace {

// X listens on TCP port 6000 + N for display N.
constexpr int kFirstXPort = 6000;

bool ReadAll(int socket, char* to, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = read(socket, to + done, size - done);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::size_t Padded(std::size_t size) { return (size + 3) / 4 * 4; }

}  // namespace

std::string AbsentXDisplay() {
  std::stringstream sockets;
  sockets << std::ifstream("/proc/net/unix").rdbuf();
  for (int display = 99;; ++display) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    struct stat status;
    // The kernel lists an abstract socket's name with a leading "@"; the newline in the search
    // keeps a listed X990 from counting as X99.
    if (stat(socket.c_str(), &status) != 0 && sockets.str().find("@" + socket + "\n") == std::string::npos) {
      return ":" + std::to_string(display);
    }
  }
}

RefusingXServer::RefusingXServer() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Any free port: the system's own choice is above 6000.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ntohs(address.sin_port) <= kFirstXPort) {
    return;
  }
  // Port 43210 becomes display 37210; the client adds 6000 again.
  display_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port) - kFirstXPort);
  thread_ = std::thread(&RefusingXServer::Serve, this);
}

RefusingXServer::~RefusingXServer() {
  // Closing alone need not wake a thread blocked in accept; shutdown makes accept fail, so that
  // the join can return.
  if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

// The X protocol's connection setup: the client sends its byte order, the
// protocol version and its key; a refusal is status 0, the reason's length,
// the version and the reason padded to 4 bytes, in the client's byte order.
void RefusingXServer::Serve() {
  for (int client; (client = accept(listener_, nullptr, nullptr)) >= 0; close(client)) {
    unsigned char request[12];
    if (!ReadAll(client, reinterpret_cast<char*>(request), sizeof request)) continue;
    const bool big = request[0] == 'B';
    const auto number = [&](const unsigned char* at) { return big ? at[0] << 8 | at[1] : at[1] << 8 | at[0]; };
    // The key's name and data are padded separately: lengths 18 and 16 make 20 + 16 = 36 bytes.
    // They are read before the answer, since closing a socket with unread input can reset the
    // connection and lose the reply.
    std::string key(Padded(number(request + 6)) + Padded(number(request + 8)), '\0');
    if (!ReadAll(client, key.data(), key.size())) continue;
    const std::size_t reasonLength = std::strlen(kRefusalReason);
    std::string reply(8 + Padded(reasonLength), '\0');
    const auto put = [&](std::size_t at, unsigned value) {
      reply[at + (big ? 0 : 1)] = static_cast<char>(value >> 8);
      reply[at + (big ? 1 : 0)] = static_cast<char>(value & 0xFF);
    };
    reply[1] = static_cast<char>(reasonLength);
    put(2, 11);
    // The 21 bytes of the reason take 24 when padded, so 6 goes here, counted in units of 4 bytes.
    put(6, static_cast<unsigned>(Padded(reasonLength) / 4));
    reply.replace(8, reasonLength, kRefusalReason);
    [[maybe_unused]] const ssize_t sent = write(client, reply.data(), reply.size());
  }
}

}  // namespace tessarine::testing
