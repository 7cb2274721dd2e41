#pragma once
// A launch plan for people (a short report) and for scripts (one JSON
// object with stable field names).
#include "core/Text.h"
#include "launcher/LaunchPlan.h"

Text LaunchReportText(const Start_Kalventra::TLaunchPlan& APlan);
Text LaunchReportJson(const Start_Kalventra::TLaunchPlan& APlan);

// 0 when the launch would start the program, 1 when it would stop first.
int LaunchReportExitCode(const Start_Kalventra::TLaunchPlan& APlan);

// The decision's and the stop's names in the JSON report.
Text DecisionName(Start_Kalventra::TLaunchOutcome AOutcome);
Text StopName(const Start_Kalventra::TLaunchPlan& APlan);
