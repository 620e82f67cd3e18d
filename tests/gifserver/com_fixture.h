// A temporary per-user registry for one test, and the server registered in it by the register tool.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "makegif_interface.h"

// Points XDG_CONFIG_HOME at a fresh directory for each test, so the com layer's registry file is
// created there, and puts the old value back afterwards.
class TempRegistry : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; on
        // success the array holds the created directory's path.
        char pattern[] = "/tmp/vpcom-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // had_saved_ tells an unset variable apart from an empty one, so TearDown can restore
        // exactly the earlier state.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old, had_saved_ = true;
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (had_saved_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing inside TearDown.
        std::filesystem::remove_all(dir_, ec);
    }
    // Runs the register tool; returns its exit status.
    static int regsvr(const std::string& arguments) {
        // The tool's stderr is discarded; a process that did not exit normally gives -1.
        const int status = std::system((std::string(REGSVR_PATH) + " " + arguments + " 2>/dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static int register_server() { return regsvr(TESSORA_PATH); }

    std::string dir_;
    std::string saved_;
    bool had_saved_ = false;
};

// The server registered and one object created through activation.
class ServerObject : public TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        ASSERT_EQ(register_server(), 0);
        ASSERT_EQ(CoCreateInstance(CLSID_MakeGIF, nullptr, CLSCTX_INPROC_SERVER, IID__MakeGIF,
                                   reinterpret_cast<void**>(&gif)),
                  S_OK);
        ASSERT_NE(gif, nullptr);
    }
    // The object is released before the base TearDown removes the registry directory.
    void TearDown() override {
        if (gif) gif->Release();
        TempRegistry::TearDown();
    }
    // Calls a BSTR getter through a member pointer, converts the result to UTF-8 and frees the
    // string.
    std::string text(HRESULT (_MakeGIF::*getter)(BSTR*)) {
        BSTR value = nullptr;
        EXPECT_EQ((gif->*getter)(&value), S_OK);
        std::string out = utf8_from_bstr(value);
        SysFreeString(value);
        return out;
    }
    std::int32_t number(HRESULT (_MakeGIF::*getter)(std::int32_t*)) {
        // Starting at -12345 makes a getter that returns S_OK without writing anything show up as
        // a wrong value.
        std::int32_t value = -12345;
        EXPECT_EQ((gif->*getter)(&value), S_OK);
        return value;
    }

    _MakeGIF* gif = nullptr;
};
