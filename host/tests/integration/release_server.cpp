// release-server: a small release storage for tests. Serves the files of a folder over HTTP on a
// free loopback port, one request per connection, and writes the port to a file once listening.
// Usage: release-server FOLDER PORT-FILE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// One send may take only part of the data, so the loop resumes at `sent` until all of it is out. A
// failed send ends the loop quietly and the client gets a shortened answer.
void sendAll(int fd, const std::string& data) {
  for (std::size_t sent = 0; sent < data.size();) {
    // MSG_NOSIGNAL makes a send to a client that already hung up return -1. Without it SIGPIPE
    // would end the whole server.
    const ssize_t put = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(put);
  }
}

void serve(int client, const std::string& folder) {
  std::string request;
  char buffer[4096];
  // The header may arrive in several pieces, so reading goes on until the blank line. The size is
  // checked before each read, so a request can pass 65536 by less than one buffer.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) {
      return;
    }
    request.append(buffer, static_cast<std::size_t>(got));
  }
  std::istringstream line(request.substr(0, request.find("\r\n")));
  std::string method;
  std::string path;
  line >> method >> path;
  std::string body;
  bool found = false;
  // The path keeps its leading slash and is appended to the folder as it stands: folder "data" and
  // "/a/b.bin" open "data/a/b.bin".
  if (method == "GET" && path.find("..") == std::string::npos && !path.empty() && path[0] == '/') {
    std::ifstream file(folder + path, std::ios::binary);
    if (file) {
      body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      found = true;
    }
  }
  std::printf("release-server: %s %s %d\n", method.c_str(), path.c_str(), found ? 200 : 404);
  std::fflush(stdout);
  sendAll(client, std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                      "\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: release-server FOLDER PORT-FILE\n");
    return 2;
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // The port stays 0 from the zero initialisation, so the system picks a free one and getsockname
  // below writes it back into `address`.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("release-server");
    return 1;
  }
  // Written only after listen succeeded, so a test that reads the port can connect at once.
  std::ofstream(argv[2]) << ntohs(address.sin_port) << std::endl;
  while (true) {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) {
      continue;
    }
    serve(client, argv[1]);
    ::close(client);
  }
}
