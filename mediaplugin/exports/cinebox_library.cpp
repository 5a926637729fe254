// The shared library is cinebox_core whole; this file only gives the target a source of its own.
