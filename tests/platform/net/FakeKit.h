#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in for the editor on the development kit: listens on 127.0.0.1 on
// a port the system picks, takes one connection on its own thread and reads
// framed messages {int32 length, int32 type, text}. How it answers each
// message is chosen per test.
class FakeKit
{
public:
    enum class Reply
    {
        // One byte per message, as the kit does.
        Acknowledge,
        // As Acknowledge, but the link is closed right after the answer to
        // the closeAfter-th message: the kit went away between two messages.
        AcknowledgeThenHangUp,
        // A burst of bytes per message in place of the single byte.
        Garbage,
        // Reads but never answers.
        Silent,
        // Reads nothing at all: only accepts and keeps the link open.
        Deaf,
        // After the first message, sends without pause (for three seconds
        // at most) and reads nothing more.
        Flood,
    };

    struct Message
    {
        unsigned char header[8];
        int32_t length;
        int32_t type;
        std::string text;
    };

    // closeAfter: the kit closes the link after reading that many messages,
    // before answering the last one (AcknowledgeThenHangUp: after answering
    // it); -1 never.
    explicit FakeKit(Reply reply = Reply::Acknowledge, int closeAfter = -1)
        : m_reply(reply), m_closeAfter(closeAfter)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 1);
        socklen_t length = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~FakeKit()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    FakeKit(const FakeKit&) = delete;
    FakeKit& operator=(const FakeKit&) = delete;

    uint16_t Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

    std::vector<Message> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Message& message : Messages())
            texts.push_back(message.text);
        return texts;
    }

    // Waits (at most two seconds) until the link has ended, from either side.
    bool WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(2), [this] { return m_ended; });
    }

    // Flood: waits (at most two seconds) until the link is full, every
    // buffer between the kit and the client taken up.
    bool WaitForFullLink()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(2), [this] { return m_full; });
    }

private:
    // Polls in short slices so the destructor's stop flag is seen.
    bool WaitReadable(int fd)
    {
        pollfd entry{fd, POLLIN, 0};
        while (!m_stop)
        {
            if (::poll(&entry, 1, 20) > 0)
                return true;
        }
        return false;
    }

    // false when the client closed or the kit is stopping.
    bool ReadExactly(int fd, void* buffer, size_t size)
    {
        char* bytes = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < size)
        {
            if (!WaitReadable(fd))
                return false;
            const ssize_t count = ::recv(fd, bytes + done, size - done, 0);
            if (count <= 0)
                return false;
            done += static_cast<size_t>(count);
        }
        return true;
    }

    void Flood(int fd)
    {
        std::vector<unsigned char> junk(16 * 1024, 0xA5);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!m_stop && std::chrono::steady_clock::now() < end)
        {
            const ssize_t sent = ::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_full = true;
                m_changed.notify_all();
            }
            pollfd entry{fd, POLLOUT, 0};
            ::poll(&entry, 1, 5);
        }
    }

    void Serve()
    {
        if (!WaitReadable(m_listener))
            return;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        if (m_reply == Reply::Deaf)
        {
            while (!m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::close(fd);
            return;
        }
        int count = 0;
        for (;;)
        {
            Message message{};
            if (!ReadExactly(fd, message.header, sizeof(message.header)))
                break;
            std::memcpy(&message.length, message.header, 4);
            std::memcpy(&message.type, message.header + 4, 4);
            if (message.length < 0 || message.length > (8 << 20))
                break;
            message.text.resize(static_cast<size_t>(message.length));
            if (message.length > 0 && !ReadExactly(fd, message.text.data(), message.text.size()))
                break;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_messages.push_back(message);
            }
            if (++count == m_closeAfter && m_reply != Reply::AcknowledgeThenHangUp)
                break;
            if (m_reply == Reply::Flood)
            {
                Flood(fd);
                break;
            }
            if (m_reply == Reply::Acknowledge || m_reply == Reply::AcknowledgeThenHangUp)
            {
                const unsigned char ack = 0x5A;
                ::send(fd, &ack, 1, MSG_NOSIGNAL);
                if (count == m_closeAfter)
                    break;
            }
            else if (m_reply == Reply::Garbage)
            {
                unsigned char junk[300];
                for (size_t i = 0; i < sizeof(junk); ++i)
                    junk[i] = static_cast<unsigned char>(i * 37u + 11u);
                ::send(fd, junk, sizeof(junk), MSG_NOSIGNAL);
            }
        }
        ::close(fd);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }

    Reply m_reply;
    int m_closeAfter;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Message> m_messages;
    bool m_ended = false;
    bool m_full = false;
    std::thread m_thread;
};
