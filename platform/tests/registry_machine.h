// A fresh machine directory per test, so that each test has a registry of
// its own; removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/tests/temp_folder.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/registry_testing.h"

// Points the process-wide machine environment at a new temporary folder before each test, and lets
// a test change the user's rights or the Windows edition midway by copying the current settings,
// altering one field and storing them back.
class RegistryMachine : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = win32::testing::makeTempFolder("tarnet-reg");
        win32::MachineEnv::use(dir_, win32::MachineSettings{});
    }
    void TearDown() override {
        // Closed before its folder goes, so that no store stays open on deleted files. The error
        // code keeps a failed removal from throwing.
        win32::regtest::closeRegistry();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void setUser(bool admin) {
        auto s = win32::MachineEnv::current().settings();
        s.admin = admin;
        win32::MachineEnv::current().setSettings(s, false);
    }
    void setEdition(win32::Edition edition) {
        auto s = win32::MachineEnv::current().settings();
        s.edition = edition;
        win32::MachineEnv::current().setSettings(s, false);
    }
    std::filesystem::path database() const { return dir_ / "registry.db"; }

    std::filesystem::path dir_;
};
