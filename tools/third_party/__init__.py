"""The commands of tools/third-party.py, one module each (inventory, lag, notices, sources, sbom,
buildinfo), and what they share (common)."""
