/*
 * Checks that the settings a run hands to a job come back unchanged after being turned into bytes,
 * and that damaged bytes are refused with std::invalid_argument. One helper fills a settings
 * object with telling values and another compares two objects field by field; the round-trip test
 * sends the first through JobCheckSettingsBytes and JobCheckSettingsOfBytes and gives the result
 * to the second. A field added to the settings has to be added to both helpers, or its loss in the
 * bytes goes unnoticed.
 */
#include "job_check_settings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace tessarin_host;

// Every field a job takes, compared one by one so that a field left out of
// the bytes shows by its name.
void ExpectSame(const JobCheckSettings& back, const JobCheckSettings& sent) {
    const CheckSettings& a = back.check;
    const CheckSettings& b = sent.check;
    EXPECT_EQ(a.threshold, b.threshold);
    EXPECT_EQ(a.thresholdRel, b.thresholdRel);
    EXPECT_EQ(a.defaultThreshold, b.defaultThreshold);
    EXPECT_EQ(a.reports, b.reports);
    EXPECT_EQ(a.maxLocations, b.maxLocations);
    EXPECT_EQ(a.pagePairs, b.pagePairs);
    EXPECT_EQ(a.joinVertices, b.joinVertices);
    EXPECT_EQ(a.duplicates.listedPairs, b.duplicates.listedPairs);
    EXPECT_EQ(a.duplicates.overlays, b.duplicates.overlays);
    EXPECT_EQ(a.duplicates.weldedCopies, b.duplicates.weldedCopies);
    EXPECT_EQ(a.duplicates.mends, b.duplicates.mends);
    EXPECT_EQ(a.duplicates.dropDoubledFaces, b.duplicates.dropDoubledFaces);
    EXPECT_EQ(a.duplicates.force, b.duplicates.force);
    EXPECT_EQ(a.meshChecks, b.meshChecks);
    EXPECT_EQ(a.findingItems, b.findingItems);
    EXPECT_EQ(back.plugin, sent.plugin);
    EXPECT_EQ(back.baseline, sent.baseline);
    EXPECT_EQ(back.progress, sent.progress);
}

JobCheckSettings EveryFieldSet(ReportKind reports) {
    JobCheckSettings settings;
    CheckSettings& check = settings.check;
    check.threshold = "0.25";
    // Doubles that have no short decimal text.
    check.thresholdRel = 1.0 / 3;
    // The sum is 0.30000000000000004, not 0.3, and the comparison is exact, so writing it with
    // fewer than 17 significant digits fails the round trip.
    check.defaultThreshold = 0.1 + 0.2;
    check.reports = reports;
    check.maxLocations = 1000;
    check.pagePairs = 7;
    check.joinVertices = false;
    check.duplicates.listedPairs = 5;
    check.duplicates.overlays = std::filesystem::path("over lays");
    // A name that is not UTF-8 goes as it is.
    check.duplicates.weldedCopies = std::filesystem::path("welded/caf\xE9");
    check.duplicates.mends = 6;
    check.duplicates.dropDoubledFaces = true;
    check.duplicates.force = true;
    check.meshChecks = 0x5u;
    check.findingItems = 12;
    settings.plugin = "/plug-ins/Tessarin.so";
    // The line break has to come back as one character of the name, so it must be escaped in the
    // bytes.
    settings.baseline = "old\n.jsonl";
    settings.progress = true;
    return settings;
}

TEST(JobCheckSettingsTest, WhatTheRunSendsIsWhatTheJobChecksBy) {
    std::vector<std::pair<const char*, JobCheckSettings>> cases = {
        {"the defaults", JobCheckSettings{}},
        {"text", EveryFieldSet(ReportKind::Text)},
        {"quiet", EveryFieldSet(ReportKind::Quiet)},
        {"JSON Lines", EveryFieldSet(ReportKind::JsonLines)},
        {"no reports", EveryFieldSet(ReportKind::None)},
    };
    for (const auto& [name, sent] : cases) {
        SCOPED_TRACE(name);
        ExpectSame(JobCheckSettingsOfBytes(JobCheckSettingsBytes(sent)), sent);
    }
}

TEST(JobCheckSettingsTest, BytesThatNoRunSentAreRefused) {
    const std::string good = JobCheckSettingsBytes(EveryFieldSet(ReportKind::Text));
    std::string noReportKind = good;
    // Text is written as 0, and 11 is the length of the piece replaced. If the piece were not
    // there, find would give npos and replace would throw, so the test cannot pass on unchanged
    // bytes.
    noReportKind.replace(noReportKind.find("\"reports\":0"), 11, "\"reports\":9");
    // An empty object is refused too: missing fields are an error and are not filled with
    // defaults.
    for (const std::string& bytes :
         {std::string(), std::string("{}"), good.substr(0, good.size() / 2), noReportKind}) {
        SCOPED_TRACE(bytes);
        EXPECT_THROW(JobCheckSettingsOfBytes(bytes), std::invalid_argument);
    }
}

} // namespace
