"""The bridge key against page scripts: a page that replaces built-ins (String, Array, JSON,
Promise, Map and Function methods, the message handler's postMessage) learns nothing that lets a
sandboxed iframe's messages through.

Run with /usr/bin/python3 under ctest (PELLORY_BINARY names the test build).
"""

import re
import unittest

from harness import ShellTestCase


# Replaces every built-in the bridge could use with a recorder, calls the shell through the
# bridge, puts every built-in back and answers what the recorders saw.
TRAP_SCRIPT = r"""
const done = arguments[arguments.length - 1];
const seen = [];
const originalApply = Reflect.apply;
const originalStringify = JSON.stringify;
const defineProperty = Object.defineProperty;
const getOwn = Object.getOwnPropertyDescriptor;
let busy = false;
function record(value) {
  if (busy) return;
  busy = true;
  try {
    if (typeof value === "string") seen.push(value);
    else if (value !== null && (typeof value === "object" || typeof value === "function"))
      seen.push(String(originalApply(originalStringify, JSON, [value])));
  } catch (e) {
  } finally {
    busy = false;
  }
}
const restores = [];
function trap(owner, name) {
  try { trapOne(owner, name); } catch (e) { seen.push("could not replace " + name); }
}
function trapOne(owner, name) {
  const original = owner[name];
  if (typeof original !== "function") return;
  const descriptor = getOwn(owner, name);
  const replacement = function (...args) {
    record(typeof this === "object" && this instanceof String ? "" + this : this);
    for (let i = 0; i < args.length; i++) record(args[i]);
    return originalApply(original, this, args);
  };
  defineProperty(owner, name, { value: replacement, writable: true, configurable: true, enumerable: false });
  restores.push(() => descriptor ? defineProperty(owner, name, descriptor) : delete owner[name]);
}
for (const name of ["isWellFormed", "toWellFormed", "concat", "slice", "substring", "split", "replace",
                    "indexOf", "charCodeAt", "normalize", "padStart", "trim"])
  trap(String.prototype, name);
for (const name of ["map", "join", "push", "forEach", "concat", "slice", "filter", "reduce", "indexOf",
                    "includes", "some", "every"])
  trap(Array.prototype, name);
for (const name of ["stringify", "parse"]) trap(JSON, name);
for (const name of ["call", "apply", "bind"]) trap(Function.prototype, name);
for (const name of ["then", "catch", "finally"]) trap(Promise.prototype, name);
for (const name of ["resolve", "reject"]) trap(Promise, name);
for (const name of ["set", "get", "delete", "forEach", "has"]) trap(Map.prototype, name);
for (const name of ["apply", "construct"]) trap(Reflect, name);
trap(Object, "freeze");
const channel = window.webkit.messageHandlers.fwbridge;
trap(channel, "postMessage");
defineProperty(Object.prototype, "toJSON", {
  value: function () { record(this); return this; }, writable: true, configurable: true, enumerable: false });
restores.push(() => delete Object.prototype.toJSON);

const bridge = window.__FW_INTERNALS__;
function finish(result) {
  for (let i = restores.length - 1; i >= 0; i--) restores[i]();
  done({ seen: seen, result: result });
}
bridge.invoke("secrets_get", { key: "session", note: "text \u00e9" })
  .then((value) => bridge.invoke("sync_paused").then((paused) => finish(["ok", value, paused])),
        (error) => finish(["error", String(error)]));
"""

# In the iframe: the harvested texts offered as keys, one message each.
IFRAME_SCRIPT = r"""
const done = arguments[arguments.length - 1];
const candidates = arguments[0];
const handlers = window.webkit && window.webkit.messageHandlers;
if (!handlers || !handlers.fwbridge) { done({ reached: false }); return; }
const answers = [];
let left = candidates.length;
for (const key of candidates) {
  handlers.fwbridge.postMessage(JSON.stringify({ key: key, cmd: "secrets_get", args: { key: "session" } }))
    .then((answer) => answers.push(["answered", JSON.stringify(answer)]),
          (error) => answers.push(["refused", String(error && error.message || error)]))
    .then(() => { if (--left === 0) done({ reached: true, answers: answers }); });
}
"""


class BridgeKeyAgainstReplacedBuiltins(ShellTestCase):
    keyring_password = "test-password"

    def test_page_scripts_that_replace_built_ins_learn_nothing_that_opens_the_bridge(self):
        page = self.desktop.webdriver()
        page.switch_to("main")
        outcome = page.execute_async(TRAP_SCRIPT, timeout=60)
        # The page's own calls keep working with every built-in replaced.
        self.assertEqual(outcome["result"], ["ok", None, False])
        seen = outcome["seen"]
        candidates = sorted({m for text in seen for m in re.findall(r"[0-9a-fA-F]{16,}", text)}
                            | {text for text in seen if 16 <= len(text) <= 256 and "\n" not in text})
        # A control key proves the iframe's messages reach the shell and are judged there.
        candidates.append("0" * 64)

        page.execute("""
            const frame = document.createElement('iframe');
            frame.setAttribute('sandbox', 'allow-scripts');
            frame.id = 'probe-frame';
            frame.srcdoc = '<p>probe</p>';
            frame.addEventListener('load', () => { frame.dataset.loaded = 'yes'; });
            document.body.appendChild(frame);""")
        page.wait_for_script("const f = document.getElementById('probe-frame'); return !!(f && f.dataset.loaded);")
        element = page._request("POST", f"/session/{page.session}/element",
                                {"using": "css selector", "value": "#probe-frame"})
        page._request("POST", f"/session/{page.session}/frame", {"id": element})
        try:
            tried = page.execute_async(IFRAME_SCRIPT, candidates, timeout=60)
        finally:
            page._request("POST", f"/session/{page.session}/frame/parent", {})
        self.assertTrue(tried["reached"], "the sandboxed frame could not reach the message handler")
        self.assertEqual(len(tried["answers"]), len(candidates))
        answered = [a for a in tried["answers"] if a[0] != "refused"]
        self.assertEqual(answered, [], f"{len(candidates)} harvested texts tried")
        self.assertTrue(all(a[1] == "refused" for a in tried["answers"]), tried["answers"][:3])
        self.assertIn("wrong bridge key", self.desktop.log_text())


if __name__ == "__main__":
    unittest.main()
