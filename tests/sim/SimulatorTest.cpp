/*
 * Drives a SimulatedController through its terminal device the way a user at a terminal would:
 * each test logs in, sends command lines and looks for the console's echoes, replies and prompts
 * in what comes back. Terminal reads and writes the device plainly; Expect collects output until a
 * given text appears or two seconds pass, and ExpectPrompt collects until the last line is a whole
 * prompt. Console settings and faults go in through the simulator before the lines they should
 * affect are sent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "sim/SimulatedController.h"

namespace {
// The program's side of the line, with plain reads and writes.
class Terminal {
public:
    // O_NOCTTY keeps the terminal device from becoming the test process's controlling terminal.
    explicit Terminal(const std::string& path) { fd_ = open(path.c_str(), O_RDWR | O_NOCTTY); }
    ~Terminal() { close(fd_); }
    void Send(const std::string& text) { (void)!write(fd_, text.data(), text.size()); }
    // Collects output until `expected` shows up or 2 s pass; returns all collected.
    std::string Expect(const std::string& expected) {
        std::string seen;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Ends on a match, at the deadline, on hang-up or error, or when read gives nothing; the
        // text comes back the same way in every case, so callers search it themselves.
        while (seen.find(expected) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            if (p.revents & (POLLHUP | POLLERR)) break;
            char buffer[512];
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return seen;
    }
    // Collects output until the console's prompt closes it.
    std::string ExpectPrompt() {
        std::string seen;
        // A single Expect can stop early because "> " also occurs inside replies, as in "<VAL>
        // TimeOn 100"; the loop goes on, at most 40 rounds, until the text after the last CRLF
        // starts with the prompt's text and ends in "> ", e.g. "ZL-500-40K /Config> ".
        for (int i = 0; i < 40; ++i) {
            seen += Expect("> ");
            std::size_t lineStart = seen.rfind("\r\n");
            std::string tail = lineStart == std::string::npos ? seen : seen.substr(lineStart + 2);
            if (tail.rfind("ZL-500-40K /", 0) == 0 && tail.size() >= 2 &&
                tail.compare(tail.size() - 2, 2, "> ") == 0) {
                break;
            }
        }
        return seen;
    }
    bool HungUp() {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 500) > 0 && (p.revents & POLLHUP);
    }

private:
    int fd_;
};

void LogIn(Terminal& t) {
    // The empty line calls up the login prompt, and the check on "user\r\nPassword: " shows the
    // typed name echoed with CRLF before the password is asked.
    t.Send("\n");
    ASSERT_NE(t.Expect("Login: ").find("Login: "), std::string::npos);
    t.Send("user\n");
    EXPECT_NE(t.Expect("Password: ").find("user\r\nPassword: "), std::string::npos);
    t.Send("ta-vimek\n");
    EXPECT_NE(t.Expect("ZL-500-40K /> ").find("ZL-500-40K /> "), std::string::npos);
}
}  // namespace

TEST(Simulator, echoes_logs_in_reads_and_refuses_out_of_range_writes) {
    SimulatedController sim;
    Terminal t(sim.SlavePath());
    LogIn(t);
    // A name followed by a blank and no value reads the parameter: the echo, a "<VAL>" line and
    // the prompt come back.
    t.Send("/Config/TimeOn \n");
    std::string out = t.ExpectPrompt();
    EXPECT_NE(out.find("/Config/TimeOn \r\n<VAL> TimeOn 100\r\nZL-500-40K /> "), std::string::npos) << out;

    t.Send("/Config/Delay 2\n");
    out = t.ExpectPrompt();
    EXPECT_NE(out.find("Value not accepted!\r\nLimits: [5...1000000]\r\n"
                       "Take notice of further parameter-depended limits\r\n"),
              std::string::npos) << out;
    t.Send("/Status/Error 1\n");
    EXPECT_NE(t.ExpectPrompt().find("Read-only parameter!"), std::string::npos);
    t.Send("/Foo/Mode\n");
    EXPECT_NE(t.ExpectPrompt().find("Directory 'Foo' unknown!"), std::string::npos);
    t.Send("/Config/TimeOn 5000\n");
    t.ExpectPrompt();
    t.Send("Save\n");
    EXPECT_NE(t.ExpectPrompt().find("Failure! One or more values"), std::string::npos);
    // Received holds the raw bytes as typed, ended by line feeds alone: the wake-up empty line,
    // then the user name.
    EXPECT_EQ(sim.Received().substr(0, 6), "\nuser\n");
}

TEST(Simulator, old_firmware_needs_cd_and_bare_names) {
    SimulatedController sim;
    sim.WithConsole([](ControllerConsole& c) { c.SetFirmware("1.01"); });
    Terminal t(sim.SlavePath());
    LogIn(t);
    t.Send("/Config/Mode 1\n");
    EXPECT_NE(t.ExpectPrompt().find("Command/parameter '/Config/Mode' unknown!"), std::string::npos);
    t.Send("cd /Config\n");
    EXPECT_NE(t.Expect("/Config> ").find("ZL-500-40K /Config> "), std::string::npos);
    t.Send("Mode 1\n");
    EXPECT_NE(t.ExpectPrompt().find("<VAL> Mode 1"), std::string::npos);
    t.Send("Ver\n");
    EXPECT_NE(t.ExpectPrompt().find("Firmware-Version ZL-500-40K 1.01\r\n"), std::string::npos);
}

TEST(Simulator, passwd_su_and_factory_settings) {
    SimulatedController sim;
    Terminal t(sim.SlavePath());
    LogIn(t);
    t.Send("passwd\n");
    EXPECT_NE(t.Expect("Enter old password: ").find("Changing password for user\r\n"), std::string::npos);
    t.Send("wrong\n");
    EXPECT_NE(t.ExpectPrompt().find("Access denied!"), std::string::npos);
    t.Send("passwd\n");
    t.Expect("Enter old password: ");
    t.Send("ta-vimek\n");
    t.Expect("Enter new password: ");
    t.Send("secret\n");
    t.Expect("Re-enter new password: ");
    t.Send("secreT\n");
    EXPECT_NE(t.ExpectPrompt().find("Passwords mismatch!"), std::string::npos);
    t.Send("su user\n");
    t.Expect("Password: ");
    t.Send("ta-vimek\n");
    // The su is accepted with the old password, so the mismatched passwd left the password as it
    // was.
    EXPECT_EQ(t.ExpectPrompt().find("Access denied!"), std::string::npos);

    // Current is changed first so the factory reset can be seen putting it back to 1000 and ending
    // the session.
    sim.WithConsole([](ControllerConsole& c) { c.SetValue("Config", "Current", 5000); });
    t.Send("FactorySettings\n");
    EXPECT_NE(t.Expect("Login: ").find("Reboot...\r\nLogin: "), std::string::npos);
    sim.WithConsole([](ControllerConsole& c) {
        EXPECT_FALSE(c.LoggedIn());
        EXPECT_EQ(c.Value("Config", "Current"), "1000");
    });
}

TEST(Simulator, faults_garble_the_echo_and_hang_up) {
    SimulatedController sim;
    Terminal t(sim.SlavePath());
    LogIn(t);
    sim.WithConsole([](ControllerConsole& c) {
        c.GarbleNextCommands(1);
        c.HangUpAfterCommands(2);
    });
    t.Send("Stop\n");
    // The one garbled command comes back echoed with its case swapped; the second Stop is the
    // second of the two commands before the hang-up.
    EXPECT_NE(t.ExpectPrompt().find("sTOP\r\n"), std::string::npos);
    t.Send("Stop\n");
    t.ExpectPrompt();
    EXPECT_TRUE(t.HungUp());
}

TEST(Simulator, a_small_receive_buffer_loses_what_is_typed_while_it_prints) {
    SimulatedController sim(19200);
    // At 19200 baud pacing is on, and only 2 bytes of what is typed while the console prints are
    // kept.
    sim.LoseTypedWhilePrinting(2);
    Terminal t(sim.SlavePath());
    LogIn(t);
    // Too eager: the command goes out with the empty line, while the prompt prints.
    t.Send("\n/Config/Mode \n");
    std::string eager = t.ExpectPrompt();
    // A further Expect gives a late reply up to 2 s to show up before its absence is checked.
    eager += t.Expect("Mode");
    EXPECT_EQ(eager.find("<VAL> Mode"), std::string::npos) << eager;
    EXPECT_GT(sim.BytesLost(), 0);
    // Paced by the prompt: nothing is lost.
    const long lost = sim.BytesLost();
    t.Send("\n");
    t.ExpectPrompt();
    t.Send("/Config/Mode \n");
    EXPECT_NE(t.Expect("<VAL> Mode 0\r\n").find("<VAL> Mode 0\r\n"), std::string::npos);
    EXPECT_EQ(sim.BytesLost(), lost);
    EXPECT_NE(sim.Received().find("\n/Config/Mode \n"), std::string::npos) << "lost bytes are received all the same";
}

TEST(Simulator, a_slow_prompt_prints_its_closing_blank_late) {
    SimulatedController sim;
    sim.WithConsole([](ControllerConsole& c) { c.SetSlowPrompt(200); });
    Terminal t(sim.SlavePath());
    t.Send("\n");
    // Expect returns as soon as "Login:" arrives, before the late closing blank; the second Expect
    // picks that blank up.
    std::string early = t.Expect("Login:");
    EXPECT_EQ(early.find("Login: "), std::string::npos) << early;
    EXPECT_NE((early + t.Expect(" ")).find("Login: "), std::string::npos);
}
