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
#include "tools/assetgen/Picture.h"
#include "tools/assetgen/Process.h"
#include "tools/assetgen/RecipeText.h"
#include "tools/assetgen/Sheets.h"
#include "tools/assetgen/Sounds.h"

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

}  // namespace

namespace {
GeneratorReport generateInto(const GeneratorOptions& options, const fs::path& partial);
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

namespace {

GeneratorReport generateInto(const GeneratorOptions& options, const fs::path& partial) {
    const auto start = Clock::now();
    const fs::path assets(options.assetsDir);
    const fs::path out(options.outDir);
    const int jobs = options.jobs > 0 ? options.jobs
                                      : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    auto say = [&](const std::string& line) {
        if (options.progress) options.progress(line);
    };
    if (!fs::is_directory(assets)) throw AssetError(assets.string() + " is not a folder");
    checkReplaceable(out);
    checkReplaceable(partial);
    fs::remove_all(partial);
    fs::create_directories(partial);
    writeWholeFile((partial / kMarker).string(), "Made by tools/assetgen from assets/; edit assets/ instead.\n");
    Output output(partial);

    // --- Data files: copied as they are, after a well-formedness check ------------------------------
    auto t = Clock::now();
    const std::vector<std::string> dataFiles = filesUnder(assets / "data");
    for (const std::string& rel : dataFiles) {
        const std::string src = (assets / "data" / rel).string();
        std::string bytes = readWholeFile(src);
        if (endsWith(rel, ".xml") || endsWith(rel, ".plist")) checkXml(src, bytes);
        output.write(rel, bytes, src);
    }
    say("data files: " + std::to_string(dataFiles.size()) + " copied (" + fixed(secondsSince(t), 2) + " s)");

    // --- Pictures --------------------------------------------------------------------------------
    t = Clock::now();
    checkFonts();
    PictureBook book;
    for (const std::string& f : recipeFiles(assets, "pictures", ".pic")) addPictureRecipes(book, readBlocks(f, {"picture", "part"}));
    std::vector<SheetRecipe> sheets;
    for (const std::string& f : recipeFiles(assets, "sheets", ".sheet")) {
        for (SheetRecipe& s : parseSheetRecipes(readBlocks(f, {"sheet"}))) {
            for (const SheetRecipe& other : sheets) {
                if (other.name == s.name) s.where.fail("sheet '" + s.name + "' is also defined at " + other.where.where());
            }
            sheets.push_back(std::move(s));
        }
    }
    std::set<std::string> inSheet;
    for (const SheetRecipe& s : sheets) {
        for (const std::string& e : s.entries) {
            if (!book.find(e)) s.where.fail("sheet '" + s.name + "' lists '" + e + "', which no picture recipe makes");
            inSheet.insert(e);
        }
    }
    struct PictureJob {
        const PictureRecipe* recipe;
        size_t frame;
        std::string name;
        bool toFile, toSheet;
        Image image;  // kept for sheets
        std::string png;
    };
    std::vector<PictureJob> pictureJobs;
    for (const PictureRecipe& p : book.pictures) {
        bool sheet = inSheet.count(p.name) != 0;
        std::vector<std::string> names = p.outputNames();
        for (size_t i = 0; i < names.size(); ++i) {
            pictureJobs.push_back({&p, i, names[i], !sheet || p.alsoFile, sheet, {}, {}});
        }
    }
    parallelFor(pictureJobs.size(), jobs, [&](size_t i) {
        PictureJob& job = pictureJobs[i];
        Image img = drawPicture(book, *job.recipe, job.frame);
        if (job.toFile) job.png = encodePng(img);
        if (job.toSheet) job.image = std::move(img);
    });
    size_t pictureFiles = 0;
    for (const PictureJob& job : pictureJobs) {
        if (!job.toFile) continue;
        output.write(job.name, job.png, job.recipe->where.where() + "picture " + job.recipe->name);
        ++pictureFiles;
    }
    say("pictures: " + std::to_string(pictureJobs.size()) + " drawn from " + std::to_string(book.pictures.size()) +
        " recipes, " + std::to_string(pictureFiles) + " written as files (" + fixed(secondsSince(t), 2) + " s)");

    // --- Sprite sheets ---------------------------------------------------------------------------
    t = Clock::now();
    std::vector<PackedSheet> packed(sheets.size());
    std::vector<std::string> sheetPngs(sheets.size());
    parallelFor(sheets.size(), jobs, [&](size_t i) {
        std::vector<SheetFrame> frames;
        std::set<std::string> names;
        for (const std::string& entry : sheets[i].entries) {
            for (const PictureJob& job : pictureJobs) {
                if (job.recipe->name != entry) continue;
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
        output.write(base + ".png", sheetPngs[i], sheets[i].where.where() + "sheet " + base);
        output.write(base + ".plist", frameListPlist(packed[i], textureName), sheets[i].where.where() + "sheet " + base);
        frameCount += packed[i].frames.size();
        say("sheet " + base + ": " + std::to_string(packed[i].frames.size()) + " frames in " +
            std::to_string(packed[i].width) + " x " + std::to_string(packed[i].height));
    }
    say("sheets: " + std::to_string(sheets.size()) + " with " + std::to_string(frameCount) + " frames (" +
        fixed(secondsSince(t), 2) + " s)");

    // --- Sounds and sound.xml --------------------------------------------------------------------
    t = Clock::now();
    std::vector<SoundRecipe> sounds;
    for (const std::string& f : recipeFiles(assets, "sounds", ".snd")) {
        for (SoundRecipe& r : parseSoundRecipes(readBlocks(f, {"tone"}), resourceSearchPaths())) sounds.push_back(std::move(r));
    }
    {
        std::map<std::string, const SoundRecipe*> names;
        for (const SoundRecipe& r : sounds) {
            for (const std::string& name : r.registryNames) {
                auto [it, inserted] = names.emplace(name, &r);
                if (!inserted) r.where.fail("registry name '" + name + "' is also given at " + it->second->where.where());
            }
        }
    }
    std::vector<SoundOutput> soundOutputs(sounds.size());
    {
        ScratchDir scratch;
        parallelFor(sounds.size(), jobs, [&](size_t i) {
            const std::string prefix = scratch.file("sound" + std::to_string(i));
            Pcm pcm = sounds[i].kind == SoundRecipe::Kind::Voice ? speak(sounds[i], prefix) : synthesise(sounds[i]);
            soundOutputs[i] = encodeSound(sounds[i], pcm, prefix);
        });
    }
    size_t voices = 0;
    double totalSeconds = 0;
    for (size_t i = 0; i < sounds.size(); ++i) {
        output.write(soundOutputs[i].path, soundOutputs[i].bytes, sounds[i].where.where() + sounds[i].file);
        voices += sounds[i].kind == SoundRecipe::Kind::Voice;
        totalSeconds += soundOutputs[i].seconds;
    }
    if (!sounds.empty()) output.write("sound.xml", soundXml(sounds, soundOutputs), "the sound recipes");
    say("sounds: " + std::to_string(voices) + " voices, " + std::to_string(sounds.size() - voices) + " tones, " +
        fixed(totalSeconds, 1) + " s of sound (" + fixed(secondsSince(t), 2) + " s)");

    // --- Particle files --------------------------------------------------------------------------
    t = Clock::now();
    std::vector<ParticleRecipe> particles;
    for (const std::string& f : recipeFiles(assets, "particles", ".particle")) {
        for (ParticleRecipe& r : parseParticleRecipes(readBlocks(f, {"particle"}))) particles.push_back(std::move(r));
    }
    for (const ParticleRecipe& r : particles) {
        // The texture is looked up beside the particle file first, then as any other name.
        std::string dir = fs::path(r.file).parent_path().generic_string();
        std::string texture = r.value("textureFileName");
        std::string beside = dir.empty() ? texture : dir + "/" + texture;
        if (!output.has(beside) && output.resolve(texture).empty()) {
            r.where.fail("textureFileName '" + texture + "' is not a generated picture");
        }
        output.write(r.file, particlePlist(r), r.where.where() + r.file);
    }
    say("particles: " + std::to_string(particles.size()) + " files (" + fixed(secondsSince(t), 2) + " s)");

    // --- Layouts: each source checked, then compiled by the engine's layout writer ------------------
    t = Clock::now();
    size_t layoutCount = 0;
    {
        ScratchDir scratch;
        for (const std::string& f : recipeFiles(assets, "layouts", ".layout")) {
            LayoutNode tree = parseLayout(readWholeFile(f), f);
            for (const std::string& picture : layoutPictureFiles(tree)) {
                if (output.resolve(picture).empty()) throw AssetError(f + ": the picture '" + picture + "' is not generated");
            }
            // assets/layouts/doctor/SelectButton.layout -> doctor/SelectButton.ccbi
            std::string rel = fs::relative(fs::path(f), assets / "layouts").generic_string();
            rel = rel.substr(0, rel.size() - std::string(".layout").size()) + ".ccbi";
            const std::string compiled = scratch.file("layout" + std::to_string(layoutCount) + ".ccbi");
            if (!compileLayout(tree, compiled)) {
                throw AssetError(f + ": the layout writer refused this layout (its reason is logged above)");
            }
            output.write(rel, readWholeFile(compiled), f);
            ++layoutCount;
        }
    }
    say("layouts: " + std::to_string(layoutCount) + " compiled (" + fixed(secondsSince(t), 2) + " s)");

    // --- Cross-checks, then into place -----------------------------------------------------------
    output.checkNoShadowing();

    GeneratorReport report;
    report.files = output.files();
    report.bytes = output.bytes();
    const fs::path old = out.string() + ".old";
    checkReplaceable(old);
    fs::remove_all(old);
    if (fs::exists(out)) fs::rename(out, old);
    fs::rename(partial, out);
    fs::remove_all(old);
    report.seconds = secondsSince(start);
    return report;
}

}  // namespace

}  // namespace assetgen
