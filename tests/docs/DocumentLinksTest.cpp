/*
 * Checks that relative links in the project's Markdown documents lead to an existing file and,
 * where they carry a fragment, to a heading in it. findBrokenLinks takes the links that
 * readMarkdown collects from a document, resolves each against that document's folder, and reads a
 * linked Markdown file in turn to look up its anchors. Code blocks and inline code are left out
 * first, so sample links in them are not followed. One test runs this over the real documents, the
 * other over a small set written to a temporary folder with known faults. Web and mail links are
 * not checked.
 */
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace cindral
{
namespace
{

// Four or more characters of indentation make an indented code block in Markdown, so a fence may
// have at most three.
bool isFence (const juce::String& line)
{
    const auto trimmed = line.trimStart();
    return line.length() - trimmed.length() < 4 && (trimmed.startsWith ("```") || trimmed.startsWith ("~~~"));
}

/** The line with every inline code span replaced by a placeholder, so that brackets inside code
    are not read as links. A run of backticks closes only on a run of the same length. */
std::string withoutCodeSpans (const std::string& line)
{
    std::string result;
    size_t i = 0;

    while (i < line.size())
    {
        if (line[i] != '`')
        {
            result += line[i++];
            continue;
        }

        const auto runEnd = line.find_first_not_of ('`', i);
        const auto run = (runEnd == std::string::npos ? line.size() : runEnd) - i;
        auto close = std::string::npos;

        for (auto j = line.find ('`', i + run); j != std::string::npos; j = line.find ('`', j))
        {
            // find_first_not_of gives npos when the run reaches the end of the line; min turns
            // that into the line's length.
            const auto length = std::min (line.find_first_not_of ('`', j), line.size()) - j;
            if (length == run)
            {
                close = j;
                break;
            }
            // Steps over the whole run, since its tail could otherwise pass for a shorter one. In
            // `a``b` the span opened by the first backtick must close at the last, not at the
            // second of the pair.
            j += length;
        }

        if (close == std::string::npos)
        {
            // A run that nothing closes is plain text, so links after it are still read.
            result.append (run, '`');
            i += run;
        }
        else
        {
            // Non-empty text without brackets keeps a link whose label is code intact: [`x`](a.md)
            // becomes [code](a.md).
            result += "code";
            i = close + run;
        }
    }

    return result;
}

/** GitHub's anchor for a heading: lower case, only letters, digits, spaces, hyphens and
    underscores kept, spaces as hyphens. */
juce::String slugOf (const juce::String& heading)
{
    juce::String slug;
    const auto lowerCase = heading.toLowerCase();
    for (auto p = lowerCase.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Each space gives its own hyphen, even where a dropped character leaves two together: "A
        // & B" becomes "a--b".
        if (c == ' ')
            slug << '-';
        else if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_')
            slug << c;
    }
    return slug;
}

struct MarkdownLink
{
    int line;
    juce::String target;
};

struct MarkdownDocument
{
    std::set<juce::String> anchors;
    std::vector<MarkdownLink> links;
};

MarkdownDocument readMarkdown (const juce::File& file)
{
    // Group 1 is the target, without angle brackets or a quoted title. Nothing is asked of the
    // character before the opening bracket, so images match as well.
    static const std::regex linkPattern (R"(\[[^\]]*\]\(\s*<?([^)\s>]+)>?(\s+"[^"]*")?\s*\))");

    MarkdownDocument document;
    std::map<juce::String, int> slugCounts;
    bool inFence = false;
    int lineNumber = 0;

    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        // Counted before any line is skipped, so that fenced lines keep the reported numbers true
        // to the file.
        ++lineNumber;
        if (isFence (line))
        {
            inFence = ! inFence;
            continue;
        }
        if (inFence)
            continue;

        const auto trimmed = line.trimStart();
        // One to six hashes make a heading, and only when a space or the end of the line follows:
        // "#tag" is text.
        const auto level = trimmed.initialSectionContainingOnly ("#").length();
        if (line.length() - trimmed.length() < 4 && level >= 1 && level <= 6
            && (trimmed.length() == level || trimmed[level] == ' '))
        {
            // Taken from the line as written, not from the text with placeholders, because a
            // heading's code words belong to its anchor; slugOf drops just the backticks.
            const auto slug = slugOf (trimmed.substring (level).trim());
            // Repeated headings are numbered from the second on: three headings "Same" give same,
            // same-1 and same-2.
            const auto seen = slugCounts[slug]++;
            document.anchors.insert (seen == 0 ? slug : slug + "-" + juce::String (seen));
        }

        const auto text = withoutCodeSpans (line.toStdString());
        for (std::sregex_iterator match (text.begin(), text.end(), linkPattern), end; match != end; ++match)
            document.links.push_back ({ lineNumber, juce::String ((*match)[1].str()) });
    }

    return document;
}

/** One message per broken link in the Markdown file, naming it relative to root, and its line. */
juce::StringArray findBrokenLinks (const juce::File& markdown, const juce::File& root)
{
    juce::StringArray problems;
    const auto name = markdown.getRelativePathFrom (root);

    for (const auto& link : readMarkdown (markdown).links)
    {
        if (link.target.startsWith ("http:") || link.target.startsWith ("https:") || link.target.startsWith ("mailto:"))
            continue;

        // Split at the # before unescaping, so that an escaped %23 stays part of the file name.
        const auto path = juce::URL::removeEscapeChars (link.target.upToFirstOccurrenceOf ("#", false, false));
        const auto fragment = link.target.fromFirstOccurrenceOf ("#", false, false);
        // A bare fragment such as #same-1 refers to the document it stands in.
        const auto target = path.isEmpty() ? markdown : markdown.getParentDirectory().getChildFile (path);
        const auto where = name + ":" + juce::String (link.line) + ": " + link.target;

        // A folder counts as an existing target. Fragments are looked up only in .md files, since
        // anchors are read from Markdown headings alone.
        if (! target.exists())
            problems.add (where + ": no such file");
        else if (fragment.isNotEmpty() && target.hasFileExtension ("md")
                 && readMarkdown (target).anchors.count (fragment) == 0)
            problems.add (where + ": no such heading");
    }

    return problems;
}

TEST (DocumentLinks, EveryLinkInTheDocumentsReachesItsFileAndHeading)
{
    const auto root = juce::File (CINDRAL_TEST_SOURCE_DIR).getParentDirectory();
    // Only the files directly in docs are taken, not those in its subfolders.
    auto documents = root.getChildFile ("docs").findChildFiles (juce::File::findFiles, false, "*.md");
    for (const auto* name : { "README.md", "CHANGELOG.md", "CONTRIBUTING.md" })
    {
        EXPECT_TRUE (root.getChildFile (name).existsAsFile()) << name;
        documents.add (root.getChildFile (name));
    }

    for (const auto& document : documents)
        for (const auto& problem : findBrokenLinks (document, root))
            ADD_FAILURE() << problem;
}

TEST (DocumentLinks, ReportsEachMissingFileAndHeadingWithItsLine)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("cindral-document-links", {}, false);
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("docs").createDirectory());

    folder.getChildFile ("docs/other.md").replaceWithText ("# Part Two: the `end`, really!\n\n## Same\n");
    folder.getChildFile ("README.md").replaceWithText (
        "# Same\n"
        "## Same\n"
        "[dup](#same-1), [there](docs/other.md#part-two-the-end-really), [web](https://example.com/x#y)\n"
        "Inline `[code](missing.md)` and [mail](mailto:someone@example.com) are skipped.\n"
        "```\n"
        "[fenced](missing.md)\n"
        "# not a heading\n"
        "```\n"
        "[gone](missing.md) and ![picture](docs/missing.png)\n"
        "[nowhere](docs/other.md#nowhere), [not a heading](#not-a-heading), [third](#same-2)\n");

    const juce::StringArray expected { "README.md:9: missing.md: no such file",
                                       "README.md:9: docs/missing.png: no such file",
                                       "README.md:10: docs/other.md#nowhere: no such heading",
                                       "README.md:10: #not-a-heading: no such heading",
                                       "README.md:10: #same-2: no such heading" };
    // Joined into one string, the comparison also fixes the order: by line, then by position
    // within the line.
    EXPECT_EQ (findBrokenLinks (folder.getChildFile ("README.md"), folder).joinIntoString ("\n"),
               expected.joinIntoString ("\n"));
    EXPECT_TRUE (findBrokenLinks (folder.getChildFile ("docs/other.md"), folder).isEmpty());

    folder.deleteRecursively();
}

} // namespace
} // namespace cindral
