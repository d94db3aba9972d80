// Parses each package URL given on standard input, one a line, with the purl project's own
// library, and prints each as JSON on a line of its own, or "ERROR <message>" for one it refuses.
const { PackageURL } = require("packageurl-js");
const lines = require("fs").readFileSync(0, "utf8").split("\n").filter((line) => line.length > 0);
for (const line of lines) {
    try {
        const parsed = PackageURL.fromString(line);
        console.log(JSON.stringify({ type: parsed.type, namespace: parsed.namespace, name: parsed.name,
                                     version: parsed.version ?? null, qualifiers: parsed.qualifiers ?? {} }));
    } catch (error) {
        console.log(`ERROR ${error.message}`);
    }
}
