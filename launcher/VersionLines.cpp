/*
 * Turns the entries of a settings file into a list that says, for each name that is or resembles a
 * version, what a launch for it would meet. VersionNamed decides whether a name is a version;
 * names it turns down go to WhyNoVersion, which gives a reason worth showing or lets the entry
 * drop out. ListVersionLines walks the entries in file order, so the first line for a version wins
 * and later ones point back to it.
 */
#include "launcher/VersionLines.h"

#include <limits>
#include <map>

#include "core/Exceptions.h"
#include "launcher/LaunchFacts.h"
#include "launcher/LaunchRules.h"
#include "platform/PathLookup.h"

namespace Start_Kalventra {

namespace {

bool AllDigits(const Text& AText) {
  if (AText.empty()) return false;
  for (const char16_t C : AText)
    if (C < u'0' || C > u'9') return false;
  return true;
}

// Why a name made of a number, as people write one, names no version; empty
// when it is no such name.
Text WhyNoVersion(const Text& AName) {
  const size_t First = AName.find_first_not_of(u" \t");
  if (First == Text::npos) return Text();
  const size_t Last = AName.find_last_not_of(u" \t");
  Text Number = AName.substr(First, Last - First + 1);
  const bool Signed = Number[0] == u'+' || Number[0] == u'-';
  const Text Digits = Signed ? Number.substr(1) : Number;
  if (!AllDigits(Digits)) return Text();
  // The first reason that fits is the one given, so " 01030" is told about its blanks and not
  // about its zero.
  if (Number != AName) return u"blanks around the version (nothing is trimmed)";
  if (Number[0] == u'+' || (Signed && Digits.find_first_not_of(u'0') == Text::npos)) return u"a sign before the version";
  if (Digits.size() > 1 && Digits[0] == u'0') return u"leading zeros";
  // Only size is left as a reason here, as for 2147483648.
  return u"no version is that large";
}

}  // namespace

std::optional<int32_t> VersionNamed(const Text& AName) {
  const bool Negative = !AName.empty() && AName[0] == u'-';
  const Text Digits = Negative ? AName.substr(1) : AName;
  // Ten digits hold every int32_t value, and the limit keeps the sum below from overflowing
  // int64_t.
  if (!AllDigits(Digits) || Digits.size() > 10) return std::nullopt;
  int64_t Value = 0;
  for (const char16_t C : Digits) Value = Value * 10 + (C - u'0');
  if (Negative) Value = -Value;
  if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  // Writing the number back rejects "01030", which parses to 1030, and "-0", which parses to 0.
  const auto Version = static_cast<int32_t>(Value);
  // The launch looks the version up as it writes it.
  if (IntToText(Version) != AName) return std::nullopt;
  return Version;
}

TVersionListing ListVersionLines(TSettingsFile& ASettings, const Text& ALauncherPath) {
  TVersionListing Listing;
  Listing.File = ASettings.Path();
  Listing.Exists = ASettings.Exists();
  if (!Listing.Exists) return Listing;
  TSettingsEntries Entries;
  try {
    Entries = ASettings.Entries();
    if (SuiteRunsUnderWine()) {
      const TSettingsMatch Prefix = ASettings.Find(u"wineprefix", TNameForm::BlanksAroundEquals);
      if (Prefix.LineNumber != 0) Listing.HandOverLine = TSettingsLine{Prefix.LineNumber, u"wineprefix=" + Prefix.Value};
      Listing.UnusedSettings = UnusedHandOverLines(ASettings);
    }
  } catch (const Exception& Error) {
    Listing.ErrorKind = Error.Kind();
    Listing.ErrorMessage = Error.Message();
    return Listing;
  }
  Listing.Encoding = Entries.Encoding;
  std::map<int32_t, int64_t> Winners;
  for (const TSettingsEntry& Entry : Entries.Entries) {
    TVersionLine Line;
    Line.LineNumber = Entry.LineNumber;
    Line.Name = Entry.Name;
    Line.Value = Entry.Value;
    const std::optional<int32_t> Version = VersionNamed(Entry.Name);
    if (!Version) {
      Line.Problem = WhyNoVersion(Entry.Name);
      // A name such as "wine" or ";1030" resembles no version and is left out of the list.
      if (Line.Problem.empty()) continue;
      Line.State = TVersionLineState::NeverMatches;
      Listing.Lines.push_back(std::move(Line));
      continue;
    }
    Line.Version = *Version;
    const auto [Winner, First] = Winners.emplace(*Version, Entry.LineNumber);
    if (!First) {
      Line.State = TVersionLineState::Ignored;
      Line.WinningLine = Winner->second;
    } else if (*Version < OldestVersion) {
      Line.State = TVersionLineState::Refused;
    } else if (Entry.Value.empty()) {
      Line.State = TVersionLineState::Empty;
    } else {
      // As the launch finds it.
      Line.Program = ProgramPath(Entry.Value, ALauncherPath);
      const Text File = ProgramFile(Line.Program);
      if (File.empty()) {
        Line.State = TVersionLineState::NotFound;
        Line.Problem = platform::NoSuchFileText();
      } else {
        Line.State = ProgramStarts(File, Line.Problem) ? TVersionLineState::Found : TVersionLineState::CannotStart;
      }
    }
    Listing.Lines.push_back(std::move(Line));
  }
  return Listing;
}

}  // namespace Start_Kalventra
