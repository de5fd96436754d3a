// Replaced by the walk.
namespace tarnwick {}
