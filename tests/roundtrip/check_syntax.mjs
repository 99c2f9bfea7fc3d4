// Parses every file named on the command line as an ES module (without
// linking or running it) and prints one line per file that fails.
import { readFileSync } from "node:fs";
import vm from "node:vm";
let failed = 0;
for (const file of process.argv.slice(2)) {
  try {
    new vm.SourceTextModule(readFileSync(file, "utf8"), { identifier: file });
  } catch (e) {
    failed++;
    console.log(`${file}: ${e.message}`);
  }
}
process.exit(failed ? 1 : 0);
