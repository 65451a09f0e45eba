// The strokes of the characters the pages teach, all of them in one run (assetgen starts it once).
//
//   node strokes.mjs CHARS OUT
// CHARS: one character a line. OUT: for each character, in the same order:
//   char C N                     N strokes
//   stroke KIND NAME             per stroke, in writing order: its kind in Chinese (横, 竖钩 ...) and
//                                that kind in toneless pinyin (hengzhe), for file names
//   path SVG                     the stroke's outline (absolute M L Q C Z commands)
//   median X Y X Y ...           the stroke's centre line, in writing direction
// or a line "! C REASON" for a character that cannot be used (no stroke data, or the stroke library and
// the stroke data disagree on the count: the voices would then name the wrong strokes).
// Coordinates are the stroke data's own: a 1024 box, y up, the baseline area at y -124 and the top at
// 900 (display y = 900 - y). The outlines and medians come from hanzi-writer-data (drawn from a Kai
// font); the kinds from cnchar-order's stroke names; the pinyin from pinyin-pro. Same inputs, same output.
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import cnchar from "cnchar";
import order from "cnchar-order";
import { pinyin } from "pinyin-pro";

const [charsPath, outPath] = process.argv.slice(2);
if (!outPath) {
  process.stderr.write("usage: node strokes.mjs CHARS OUT\n");
  process.exit(2);
}
cnchar.use(order);
const require = createRequire(import.meta.url);

// A kind as a child hears it: where the library offers two names for one shape ("横撇|横钩") the first is
// the one our characters' strokes are taught by; a variant number ("点2", a dot drawn another way) is
// not said.
const spoken = (kind) => kind.split("|")[0].replace(/[0-9]/g, "");

const out = [];
for (const c of readFileSync(charsPath, "utf8").split("\n").slice(0, -1)) {
  let data;
  try {
    data = require(`hanzi-writer-data/${c}.json`);
  } catch {
    out.push(`! ${c} has no stroke data in hanzi-writer-data`);
    continue;
  }
  const kinds = cnchar.stroke(c, "order", "name")[0];
  if (!Array.isArray(kinds) || kinds.length !== data.strokes.length) {
    out.push(`! ${c} has ${data.strokes.length} strokes in the stroke data but ${Array.isArray(kinds) ? kinds.length : "no"} stroke names in cnchar-order`);
    continue;
  }
  out.push(`char ${c} ${data.strokes.length}`);
  data.strokes.forEach((path, i) => {
    const kind = spoken(kinds[i]);
    const name = pinyin(kind, { toneType: "none", type: "array" }).join("");
    out.push(`stroke ${kind} ${name}`);
    out.push(`path ${path}`);
    out.push(`median ${data.medians[i].flat().join(" ")}`);
  });
}
writeFileSync(outPath, out.join("\n") + "\n");
