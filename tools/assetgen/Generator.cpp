// The generation steps, in order (see Generator.h).
#include "tools/assetgen/Generator.h"

#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "tools/assetgen/Layout.h"
#include "tools/assetgen/Particles.h"
#include "tools/assetgen/Pinyin.h"
#include "tools/assetgen/Picture.h"
#include "tools/assetgen/Process.h"
#include "tools/assetgen/RecipeText.h"
#include "tools/assetgen/Sheets.h"
#include "tools/assetgen/Sounds.h"
#include "tools/assetgen/Strokes.h"

namespace fs = std::filesystem;

namespace assetgen {

const std::vector<std::string>& resourceSearchPaths() {
    static const std::vector<std::string> paths = {
        "sound",     "scene",     "scene/shizi", "scene/dongwu", "scene/dongzuo", "scene/shuzi",
        "scene/doctor", "scene/qiguan", "scene/yanse", "scene/train", "sound/cha", "sound/doc",
        "sound/app", "sound/mou", "sound/zi",    "sound/jiang",  "sound/effect", "sound/other"};
    return paths;
}

void parallelFor(size_t count, int jobs, const std::function<void(size_t)>& fn) {
    if (count == 0) return;
    size_t threads = std::min<size_t>(count, static_cast<size_t>(std::max(1, jobs)));
    std::atomic<size_t> next{0};
    std::mutex mutex;
    size_t failedIndex = count;
    std::exception_ptr failure;
    auto worker = [&] {
        for (;;) {
            size_t i = next.fetch_add(1);
            if (i >= count) return;
            try {
                fn(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (i < failedIndex) {
                    failedIndex = i;
                    failure = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

namespace {

const char* const kMarker = ".assetgen";

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every regular file under dir (recursively), as paths relative to dir, sorted bytewise.
std::vector<std::string> filesUnder(const fs::path& dir) {
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), dir).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Recipe files of one kind: every file under assets/<folder> must end in the extension.
std::vector<std::string> recipeFiles(const fs::path& assets, const std::string& folder, const std::string& ext) {
    std::vector<std::string> out;
    for (const std::string& rel : filesUnder(assets / folder)) {
        if (!endsWith(rel, ext)) {
            throw AssetError((assets / folder / rel).string() + ": files in assets/" + folder + " must end in " + ext);
        }
        out.push_back((assets / folder / rel).string());
    }
    return out;
}

std::vector<RecipeBlock> readBlocks(const std::string& path, const std::vector<std::string>& blockKeywords) {
    return groupBlocks(readRecipeLines(readWholeFile(path), path), blockKeywords);
}

// A folder we may delete and replace: absent, empty, or made by us (it holds our marker).
void checkReplaceable(const fs::path& dir) {
    if (!fs::exists(dir)) return;
    if (!fs::is_directory(dir)) throw AssetError(dir.string() + " exists and is not a folder");
    if (fs::is_empty(dir) || fs::exists(dir / kMarker)) return;
    throw AssetError(dir.string() + " was not made by assetgen (no " + kMarker + " in it); refusing to replace it");
}

class Output {
public:
    explicit Output(fs::path root) : root_(std::move(root)) {}

    // Writes one file, refusing a second writer of the same path.
    void write(const std::string& relative, const std::string& bytes, const std::string& source) {
        if (relative.empty() || relative[0] == '/' || relative.find("..") != std::string::npos) {
            throw AssetError(source + ": '" + relative + "' is not a plain relative name");
        }
        std::lock_guard<std::mutex> lock(mutex_);
        auto [it, inserted] = owners_.emplace(relative, source);
        if (!inserted) throw AssetError(source + ": '" + relative + "' is also written by " + it->second);
        writeWholeFile((root_ / relative).string(), bytes);
        bytes_ += bytes.size();
    }

    bool has(const std::string& relative) const { return owners_.count(relative) != 0; }
    // The file the game finds for a name: the root first, then each search path in order.
    std::string resolve(const std::string& name) const {
        if (has(name)) return name;
        for (const std::string& sp : resourceSearchPaths()) {
            if (has(sp + "/" + name)) return sp + "/" + name;
        }
        return "";
    }
    // Fails when one name would reach two files: the game only ever finds the first of them, so the
    // other would be dead weight at best and the wrong sound or picture at worst.
    void checkNoShadowing() const {
        std::map<std::string, std::vector<std::string>> reach;
        for (const auto& [path, source] : owners_) {
            reach[path].push_back(path);
            for (const std::string& sp : resourceSearchPaths()) {
                if (path.compare(0, sp.size() + 1, sp + "/") == 0) reach[path.substr(sp.size() + 1)].push_back(path);
            }
        }
        for (const auto& [name, paths] : reach) {
            if (paths.size() < 2) continue;
            std::set<std::string> distinct(paths.begin(), paths.end());
            if (distinct.size() < 2) continue;
            std::string list;
            for (const std::string& p : distinct) list += " " + p + " (" + owners_.at(p) + ")";
            throw AssetError("the name '" + name + "' reaches more than one file:" + list);
        }
    }
    size_t files() const { return owners_.size(); }
    uint64_t bytes() const { return bytes_; }

private:
    fs::path root_;
    std::mutex mutex_;
    std::map<std::string, std::string> owners_;
    uint64_t bytes_ = 0;
};

void checkXml(const std::string& path, const std::string& text) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        throw AssetError(path + ":" + std::to_string(doc.ErrorLineNum()) + ": not well-formed XML: " + doc.ErrorStr());
    }
    if (!doc.RootElement()) throw AssetError(path + ": no root element");
}

// What the groups share: where the recipes are, the folder they all write into (which refuses a second
// writer of a path and resolves names as the game does, so later groups can check what earlier ones
// made), the thread count and the progress lines.
struct Run {
    fs::path assets;
    int jobs;
    Output output;
    const GeneratorOptions& options;

    void say(const std::string& line) const {
        if (options.progress) options.progress(line);
    }
};

// --- Data files: copied as they are, after a well-formedness check ---------------------------------
void copyDataFiles(Run& run) {
    const auto t = Clock::now();
    const std::vector<std::string> dataFiles = filesUnder(run.assets / "data");
    for (const std::string& rel : dataFiles) {
        const std::string src = (run.assets / "data" / rel).string();
        std::string bytes = readWholeFile(src);
        if (endsWith(rel, ".xml") || endsWith(rel, ".plist")) checkXml(src, bytes);
        run.output.write(rel, bytes, src);
    }
    run.say("data files: " + std::to_string(dataFiles.size()) + " copied (" + fixed(secondsSince(t), 2) + " s)");
}

// --- Pictures ------------------------------------------------------------------------------------
struct PictureJob {
    size_t recipe;  // index into the book's pictures
    size_t frame;
    std::string name;
    bool toFile, toSheet;
    Image image;  // kept for sheets
    std::string png;
};

// Every picture drawn, and the sheets that take some of them (read here because whether a picture is
// also written as a file depends on them).
struct DrawnPictures {
    PictureBook book;
    std::vector<SheetRecipe> sheets;
    std::vector<PictureJob> jobs;                          // in recipe and frame order
    std::map<std::string, std::vector<size_t>> jobsOfRecipe;  // recipe name -> its jobs, in frame order
};

std::vector<SheetRecipe> readSheetRecipes(const fs::path& assets, const PictureBook& book) {
    std::vector<SheetRecipe> sheets;
    for (const std::string& f : recipeFiles(assets, "sheets", ".sheet")) {
        for (SheetRecipe& s : parseSheetRecipes(readBlocks(f, {"sheet"}))) {
            for (const SheetRecipe& other : sheets) {
                if (other.name == s.name) s.where.fail("sheet '" + s.name + "' is also defined at " + other.where.where());
            }
            sheets.push_back(std::move(s));
        }
    }
    for (const SheetRecipe& s : sheets) {
        for (const std::string& e : s.entries) {
            if (!book.find(e)) s.where.fail("sheet '" + s.name + "' lists '" + e + "', which no picture recipe makes");
        }
    }
    return sheets;
}

DrawnPictures drawPictures(Run& run) {
    const auto t = Clock::now();
    checkFonts();
    DrawnPictures drawn;
    PictureBook& book = drawn.book;
    // All files at once, so that a part may be used in a file that sorts before the one defining it.
    std::vector<RecipeBlock> blocks;
    for (const std::string& f : recipeFiles(run.assets, "pictures", ".pic")) {
        for (RecipeBlock& b : readBlocks(f, {"picture", "part"})) blocks.push_back(std::move(b));
    }
    addPictureRecipes(book, blocks);
    drawn.sheets = readSheetRecipes(run.assets, book);
    std::set<std::string> inSheet;
    for (const SheetRecipe& s : drawn.sheets) inSheet.insert(s.entries.begin(), s.entries.end());
    for (size_t r = 0; r < book.pictures.size(); ++r) {
        const PictureRecipe& p = book.pictures[r];
        const bool sheet = inSheet.count(p.name) != 0;
        if (sheet && isSvgName(p.name)) p.where.fail("picture '" + p.name + "' is drawn as SVG and cannot go in a sheet");
        const std::vector<std::string> names = p.outputNames();
        for (size_t i = 0; i < names.size(); ++i) {
            drawn.jobsOfRecipe[p.name].push_back(drawn.jobs.size());
            drawn.jobs.push_back({r, i, names[i], !sheet || p.alsoFile, sheet, {}, {}});
        }
    }
    parallelFor(drawn.jobs.size(), run.jobs, [&](size_t i) {
        PictureJob& job = drawn.jobs[i];
        if (isSvgName(job.name)) {
            job.png = drawSvgPicture(book, book.pictures[job.recipe], job.frame);
            return;
        }
        Image img = drawPicture(book, book.pictures[job.recipe], job.frame);
        if (job.toFile) job.png = encodePng(img);
        if (job.toSheet) job.image = std::move(img);
    });
    size_t pictureFiles = 0;
    for (const PictureJob& job : drawn.jobs) {
        if (!job.toFile) continue;
        const PictureRecipe& recipe = book.pictures[job.recipe];
        run.output.write(job.name, job.png, recipe.where.where() + "picture " + recipe.name);
        ++pictureFiles;
    }
    run.say("pictures: " + std::to_string(drawn.jobs.size()) + " drawn from " + std::to_string(book.pictures.size()) +
            " recipes, " + std::to_string(pictureFiles) + " written as files (" + fixed(secondsSince(t), 2) + " s)");
    return drawn;
}

// --- Sprite sheets -------------------------------------------------------------------------------
void packSheets(Run& run, const DrawnPictures& drawn) {
    const auto t = Clock::now();
    const std::vector<SheetRecipe>& sheets = drawn.sheets;
    std::vector<PackedSheet> packed(sheets.size());
    std::vector<std::string> sheetPngs(sheets.size());
    parallelFor(sheets.size(), run.jobs, [&](size_t i) {
        std::vector<SheetFrame> frames;
        std::set<std::string> names;
        for (const std::string& entry : sheets[i].entries) {
            // Every entry names a recipe (readSheetRecipes checked it), and every recipe has its jobs.
            for (size_t j : drawn.jobsOfRecipe.at(entry)) {
                const PictureJob& job = drawn.jobs[j];
                if (!names.insert(job.name).second) sheets[i].where.fail("frame '" + job.name + "' is listed twice");
                frames.push_back({job.name, job.image});
            }
        }
        packed[i] = packSheet(sheets[i], frames);
        sheetPngs[i] = encodePng(packed[i].atlas);
    });
    size_t frameCount = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string base = sheets[i].name;
        const std::string textureName = fs::path(base + ".png").filename().string();
        run.output.write(base + ".png", sheetPngs[i], sheets[i].where.where() + "sheet " + base);
        run.output.write(base + ".plist", frameListPlist(packed[i], textureName), sheets[i].where.where() + "sheet " + base);
        frameCount += packed[i].frames.size();
        run.say("sheet " + base + ": " + std::to_string(packed[i].frames.size()) + " frames in " +
                std::to_string(packed[i].width) + " x " + std::to_string(packed[i].height));
    }
    run.say("sheets: " + std::to_string(sheets.size()) + " with " + std::to_string(frameCount) + " frames (" +
            fixed(secondsSince(t), 2) + " s)");
}

// --- Sounds and sound.xml ------------------------------------------------------------------------
// Every voice's text as tone pinyin, from one run of the speller for all of them (starting node and
// the library's dictionary costs far more than spelling a line).
void spellVoices(std::vector<SoundRecipe>& sounds, const std::vector<Reading>& readings, const std::string& scratchPrefix) {
    std::vector<SoundRecipe*> voices;
    std::vector<std::string> texts;
    for (SoundRecipe& r : sounds) {
        if (r.kind != SoundRecipe::Kind::Voice) continue;
        voices.push_back(&r);
        texts.push_back(r.text);
    }
    if (voices.empty()) return;
    const std::vector<Spelling> spellings = spellTexts(texts, readings, scratchPrefix);
    for (size_t i = 0; i < voices.size(); ++i) {
        if (spellings[i].pinyin.empty()) voices[i]->where.fail("\"" + texts[i] + "\" cannot be spoken: " + spellings[i].error);
        voices[i]->pinyin = spellings[i].pinyin;
    }
}

void makeSounds(Run& run, std::vector<SoundRecipe> made) {
    const auto t = Clock::now();
    std::vector<SoundRecipe> sounds;
    std::vector<Reading> readings;
    for (const std::string& f : recipeFiles(run.assets, "sounds", ".snd")) {
        const std::vector<RecipeBlock> blocks = readBlocks(f, {"tone"});
        for (SoundRecipe& r : parseSoundRecipes(blocks, resourceSearchPaths())) sounds.push_back(std::move(r));
        for (Reading& r : parseReadings(blocks)) readings.push_back(std::move(r));
    }
    // Voices that other groups made (the pages' character and stroke voices) come after the recipes'.
    for (SoundRecipe& r : made) sounds.push_back(std::move(r));
    checkReadingsUnique(readings);
    std::map<std::string, const SoundRecipe*> registryNames;
    for (const SoundRecipe& r : sounds) {
        for (const std::string& name : r.registryNames) {
            auto [it, inserted] = registryNames.emplace(name, &r);
            if (!inserted) r.where.fail("registry name '" + name + "' is also given at " + it->second->where.where());
        }
    }
    std::vector<SoundOutput> soundOutputs(sounds.size());
    {
        ScratchDir scratch;
        spellVoices(sounds, readings, scratch.file("spelling"));
        parallelFor(sounds.size(), run.jobs, [&](size_t i) {
            const std::string prefix = scratch.file("sound" + std::to_string(i));
            Pcm pcm = sounds[i].kind == SoundRecipe::Kind::Voice ? speak(sounds[i], prefix) : synthesise(sounds[i]);
            soundOutputs[i] = encodeSound(sounds[i], pcm, prefix);
        });
    }
    size_t voices = 0;
    double totalSeconds = 0;
    for (size_t i = 0; i < sounds.size(); ++i) {
        run.output.write(soundOutputs[i].path, soundOutputs[i].bytes, sounds[i].where.where() + sounds[i].file);
        voices += sounds[i].kind == SoundRecipe::Kind::Voice;
        totalSeconds += soundOutputs[i].seconds;
    }
    if (!sounds.empty()) run.output.write("sound.xml", soundXml(sounds, soundOutputs), "the sound recipes");
    run.say("sounds: " + std::to_string(voices) + " voices, " + std::to_string(sounds.size() - voices) + " tones, " +
            fixed(totalSeconds, 1) + " s of sound (" + fixed(secondsSince(t), 2) + " s)");
}

// --- Character pages: stroke-order atlases, tracing pictures, config.xml and config_bihua.xml -----
// The pages' drawings are parts of the picture recipes. Returns the pages' voices for the sound group.
std::vector<SoundRecipe> makeCharacterPages(Run& run, const PictureBook& book) {
    const auto t = Clock::now();
    // The pages of every file, in file order: page numbers run on across them.
    std::vector<RecipeBlock> blocks;
    for (const std::string& f : recipeFiles(run.assets, "pages", ".page")) {
        for (RecipeBlock& b : readBlocks(f, {"page"})) blocks.push_back(std::move(b));
    }
    const std::vector<PageRecipe> pages = parsePageRecipes(blocks, resourceSearchPaths());
    ScratchDir scratch;
    PageOutput made = makePages(pages, book, run.jobs, scratch.file("strokes"));
    for (PageOutput::File& f : made.files) run.output.write(f.path, f.bytes, f.source);
    size_t characters = 0;
    for (const PageRecipe& p : pages) characters += p.zi.size();
    run.say("pages: " + std::to_string(pages.size()) + " with " + std::to_string(characters) + " characters, " +
            std::to_string(made.files.size()) + " files (" + fixed(secondsSince(t), 2) + " s)");
    return std::move(made.voices);
}

// --- Particle files ------------------------------------------------------------------------------
void writeParticles(Run& run) {
    const auto t = Clock::now();
    std::vector<ParticleRecipe> particles;
    for (const std::string& f : recipeFiles(run.assets, "particles", ".particle")) {
        for (ParticleRecipe& r : parseParticleRecipes(readBlocks(f, {"particle"}))) particles.push_back(std::move(r));
    }
    for (const ParticleRecipe& r : particles) {
        // The texture is looked up beside the particle file first, then as any other name.
        std::string dir = fs::path(r.file).parent_path().generic_string();
        std::string texture = r.value("textureFileName");
        std::string beside = dir.empty() ? texture : dir + "/" + texture;
        if (!run.output.has(beside) && run.output.resolve(texture).empty()) {
            r.where.fail("textureFileName '" + texture + "' is not a generated picture");
        }
        run.output.write(r.file, particlePlist(r), r.where.where() + r.file);
    }
    run.say("particles: " + std::to_string(particles.size()) + " files (" + fixed(secondsSince(t), 2) + " s)");
}

// --- Layouts: each source checked, then compiled by the engine's layout writer -----------------------
void compileLayouts(Run& run) {
    const auto t = Clock::now();
    size_t layoutCount = 0;
    ScratchDir scratch;
    for (const std::string& f : recipeFiles(run.assets, "layouts", ".layout")) {
        LayoutNode tree = parseLayout(readWholeFile(f), f);
        for (const std::string& picture : layoutPictureFiles(tree)) {
            if (run.output.resolve(picture).empty()) throw AssetError(f + ": the picture '" + picture + "' is not generated");
        }
        // assets/layouts/doctor/SelectButton.layout -> doctor/SelectButton.ccbi
        std::string rel = fs::relative(fs::path(f), run.assets / "layouts").generic_string();
        rel = rel.substr(0, rel.size() - std::string(".layout").size()) + ".ccbi";
        const std::string compiled = scratch.file("layout" + std::to_string(layoutCount) + ".ccbi");
        if (!compileLayout(tree, compiled)) {
            throw AssetError(f + ": the layout writer refused this layout (its reason is logged above)");
        }
        run.output.write(rel, readWholeFile(compiled), f);
        ++layoutCount;
    }
    run.say("layouts: " + std::to_string(layoutCount) + " compiled (" + fixed(secondsSince(t), 2) + " s)");
}

// --- Into place ------------------------------------------------------------------------------------
// Swaps the finished folder in for the old one; the old one goes only once the new one is there.
void moveIntoPlace(const fs::path& partial, const fs::path& out) {
    const fs::path old = out.string() + ".old";
    checkReplaceable(old);
    fs::remove_all(old);
    if (fs::exists(out)) fs::rename(out, old);
    fs::rename(partial, out);
    fs::remove_all(old);
}

// The groups in their order: each later group may check names against what the earlier ones wrote
// (sheets take drawn pictures; particles and layouts name pictures).
GeneratorReport generateInto(const GeneratorOptions& options, const fs::path& partial) {
    const auto start = Clock::now();
    const fs::path assets(options.assetsDir);
    const fs::path out(options.outDir);
    const int jobs = options.jobs > 0 ? options.jobs
                                      : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (!fs::is_directory(assets)) throw AssetError(assets.string() + " is not a folder");
    checkReplaceable(out);
    checkReplaceable(partial);
    fs::remove_all(partial);
    fs::create_directories(partial);
    writeWholeFile((partial / kMarker).string(), "Made by tools/assetgen from assets/; edit assets/ instead.\n");
    Run run{assets, jobs, Output(partial), options};

    copyDataFiles(run);
    const DrawnPictures drawn = drawPictures(run);
    packSheets(run, drawn);
    makeSounds(run, makeCharacterPages(run, drawn.book));
    writeParticles(run);
    compileLayouts(run);
    run.output.checkNoShadowing();

    GeneratorReport report;
    report.files = run.output.files();
    report.bytes = run.output.bytes();
    moveIntoPlace(partial, out);
    report.seconds = secondsSince(start);
    return report;
}

}  // namespace

GeneratorReport generateResources(const GeneratorOptions& options) {
    const fs::path out(options.outDir);
    const fs::path partial = out.string() + ".partial";
    try {
        return generateInto(options, partial);
    } catch (...) {
        // Leave nothing half-made behind; the previous Resources/, if any, is untouched.
        std::error_code ec;
        if (fs::exists(partial / kMarker, ec)) fs::remove_all(partial, ec);
        throw;
    }
}

}  // namespace assetgen
