#pragma once
// A launch plan for people (a short report) and for scripts (one JSON
// object with stable field names).
#include "core/Text.h"
#include "launcher/LaunchPlan.h"

Text LaunchReportText(const Start_Kalventra::TLaunchPlan& APlan);
Text LaunchReportJson(const Start_Kalventra::TLaunchPlan& APlan);

// 0 when the launch would start the program, 1 when it would stop first.
int LaunchReportExitCode(const Start_Kalventra::TLaunchPlan& APlan);

// The stop's name in the JSON report.
Text StopName(Start_Kalventra::TLaunchStop AStop);
