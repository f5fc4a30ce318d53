// A header of the planted tree: only its place matters.
