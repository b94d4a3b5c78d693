// Put into the whole app's page before React loads, by the render-count benchmark: it stands in
// for the developer tools' hook, which React calls after every commit, and counts the event
// items (components named EventItem, so an unminified build) that rendered in the commit, as
// new (mounted) or drawn again. Each committed tree shares the fibers of every subtree that did
// not render with the tree before, so only fibers not seen at the last commit are looked at.
// Written as a plain script: it is evaluated as it stands, by a browser driver.
(() => {
  const PERFORMED_WORK = 1;
  const counts = { commits: 0, mounted: 0, again: 0 };
  let seen = new WeakSet();

  const nameOf = (type) => {
    if (typeof type === "function") return type.displayName || type.name;
    if (type && typeof type === "object") return nameOf(type.type ?? type.render);
    return undefined;
  };

  const walk = (root, next) => {
    const stack = [root];
    while (stack.length) {
      const fiber = stack.pop();
      if (!fiber) continue;
      if (!seen.has(fiber) && fiber.flags & PERFORMED_WORK && nameOf(fiber.type) === "EventItem") {
        if (fiber.alternate) counts.again++;
        else counts.mounted++;
      }
      next.add(fiber);
      stack.push(fiber.sibling, fiber.child);
    }
  };

  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: () => {},
    onScheduleFiberRoot: () => {},
    onCommitFiberUnmount: () => {},
    onPostCommitFiberRoot: () => {},
    onCommitFiberRoot(_id, root) {
      counts.commits++;
      const next = new WeakSet();
      walk(root.current, next);
      seen = next;
    },
  };

  window.__appRenders = {
    /** The counts since the last take, and a fresh start. */
    take() {
      const out = { ...counts };
      counts.commits = counts.mounted = counts.again = 0;
      return out;
    },
  };
})();
