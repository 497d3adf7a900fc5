#pragma once

#include "core/AsyncContext.h"

#include <string>

namespace Zenvar::App
{

struct SignInOptions
{
    // Signs in with this name and password when set; otherwise with the stored login.
    std::string Username;
    std::string Password;
};

// What the session needs before the modules load: the client's identity for the
// HTTP API, the configured server environments and, when `environment` is not
// empty, that one selected (it is stored, as the settings screen would).
void ConfigureSession(const std::string& environmentsFile, const std::string& environment);

// Starts the session as the application's start does: with the given credentials,
// else with the stored login of the selected environment. Logs the outcome and
// every later end of the session.
Task<> SignInAsync(AsyncContext ctx, SignInOptions options);

// Logs whether the session is still connected (the run's last word before it stops).
void ReportSession();

} // namespace Zenvar::App
