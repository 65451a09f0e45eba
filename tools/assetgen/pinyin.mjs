// Voice texts to word-aware tone pinyin, all texts of a generation in one run (assetgen starts it once).
//
//   node pinyin.mjs READINGS TEXTS OUT
// READINGS: one "WORD<TAB>PINYIN" a line, the recipes' own readings (tone digits, 0 for a light tone);
// a word listed there is read so wherever it appears, before the library's own dictionary.
// TEXTS: one voice text a line. OUT: one line per text, in the same order: the text's syllables with
// tone digits (1 to 4, 0 light) and its punctuation as ASCII, e.g. "ni3 zhen1 bang4 !"; or a line
// starting with "!" that says why the text cannot be spelled (a character that is neither Chinese nor
// punctuation), so assetgen can name the recipe line.
// The library picks each polyphone's reading by word (了不起 liao3, 得到 de2), applies the tone changes
// of 一 and 不, and gives light tones (石头 tou0). Two consecutive third tones are left to the speech
// synthesiser, which changes them itself. Same inputs, same output.
// Depends on the npm package pinyin-pro (tools/package.json; scripts/setup installs it).
import { readFileSync, writeFileSync } from "node:fs";
import { convert, customPinyin, pinyin } from "pinyin-pro";

const [readingsPath, textsPath, outPath] = process.argv.slice(2);
if (!outPath) {
  process.stderr.write("usage: node pinyin.mjs READINGS TEXTS OUT\n");
  process.exit(2);
}

// The lines of a file written by assetgen: every line ends in a newline.
const lines = (path) => readFileSync(path, "utf8").split("\n").slice(0, -1);

// The library takes custom readings with tone marks; ours are written with digits.
const custom = {};
for (const line of lines(readingsPath)) {
  const [word, reading] = line.split("\t");
  custom[word] = convert(reading);
}
customPinyin(custom);

// Punctuation keeps its pause; the synthesiser reads ASCII punctuation as such.
const punctuation = new Map([
  ["，", ","], ["、", ","], ["。", "."], ["！", "!"], ["？", "?"], ["：", ":"], ["；", ";"],
  [",", ","], [".", "."], ["!", "!"], ["?", "?"], [":", ":"], [";", ";"], ["…", "..."],
]);

function spell(text) {
  const words = [];
  for (const c of pinyin(text, { toneType: "num", type: "all", toneSandhi: { yi: true, bu: true } })) {
    if (c.isZh && c.pinyin) {
      words.push(c.pinyin);
    } else if (punctuation.has(c.origin)) {
      words.push(punctuation.get(c.origin));
    } else if (c.origin.trim() !== "") {
      return `!the character '${c.origin}' is neither Chinese nor punctuation`;
    }
  }
  if (words.every((w) => !/[a-z]/.test(w))) return "!the text has no Chinese to speak";
  return words.join(" ");
}

writeFileSync(outPath, lines(textsPath).map(spell).join("\n") + "\n");
