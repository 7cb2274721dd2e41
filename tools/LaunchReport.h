#pragma once
// A launch plan for people (a short report) and for scripts (one JSON
// object with stable field names).
#include "core/Text.h"
#include "launcher/LaunchPlan.h"
#include "launcher/VersionLines.h"
#include "tools/WindowsPlan.h"

// For a plan that hands over to Wine, AWindowsPlan is what the Windows
// launcher in the prefix would do; it is shown after the hand-over.
Text LaunchReportText(const Start_Kalventra::TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan = TWindowsPlan());
Text LaunchReportJson(const Start_Kalventra::TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan = TWindowsPlan());

// 0 when the launch would start the program, 1 when it would stop first.
// A hand-over takes the Windows plan's code, 1 when that is not known.
int LaunchReportExitCode(const Start_Kalventra::TLaunchPlan& APlan, const TWindowsPlan& AWindowsPlan = TWindowsPlan());

// The decision's and the stop's names in the JSON report.
Text DecisionName(Start_Kalventra::TLaunchOutcome AOutcome);
Text StopName(const Start_Kalventra::TLaunchPlan& APlan);

// The settings file's version lines (ExplainLaunch --list): one line each,
// in file order, with what a launch would find.
Text VersionListText(const Start_Kalventra::TVersionListing& AListing);
Text VersionListJson(const Start_Kalventra::TVersionListing& AListing);
// 0 when the file was read, 1 when it is missing or cannot be read (then
// no version is recognized).
int VersionListExitCode(const Start_Kalventra::TVersionListing& AListing);
