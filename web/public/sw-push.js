/* Pellory push handling for the web app's service worker: shows pushed notices and routes clicks back into the app. */
"use strict";

(function () {
  var APP_TITLE = "Pellory";
  var ICON = "/icons/icon-192.png";
  var TITLE_MAX = 200;
  var BODY_MAX = 1000;
  var TAG_MAX = 200;
  var PATH_MAX = 2048;

  /** An in-app path (path, search and fragment) on this worker's origin, or "/". */
  function safePath(value) {
    if (typeof value !== "string" || value.length > PATH_MAX) return "/";
    if (value.charAt(0) !== "/" || value.charAt(1) === "/" || value.indexOf("\\") !== -1) return "/";
    var origin = self.location.origin;
    var url;
    try {
      url = new URL(value, origin);
    } catch (e) {
      return "/";
    }
    if (url.origin !== origin || url.pathname.slice(0, 2) === "//") return "/";
    return url.pathname + url.search + url.hash;
  }

  /** A text cut to at most max code points, the last one an ellipsis when cut; anything else is empty. */
  function limitText(value, max) {
    if (typeof value !== "string") return "";
    var points = Array.from(value);
    if (points.length <= max) return value;
    return points.slice(0, max - 1).join("") + "\u2026";
  }

  function readPayload(data) {
    if (!data) return {};
    var value;
    try {
      value = data.json();
    } catch (e) {
      try {
        value = { body: data.text() };
      } catch (e2) {
        value = {};
      }
    }
    return value !== null && typeof value === "object" && !Array.isArray(value) ? value : {};
  }

  function notificationOf(payload) {
    var title = limitText(payload.title, TITLE_MAX).trim() || APP_TITLE;
    var options = {
      body: limitText(payload.body, BODY_MAX),
      icon: ICON,
      badge: ICON,
      data: {
        link: safePath(payload.link),
        id: typeof payload.id === "string" ? payload.id : null,
        category: typeof payload.category === "string" ? payload.category : null,
      },
    };
    if (typeof payload.tag === "string" && payload.tag !== "") {
      options.tag = payload.tag.slice(0, TAG_MAX);
      options.renotify = true;
    }
    if (typeof payload.ts === "number" && isFinite(payload.ts)) options.timestamp = payload.ts;
    return { title: title, options: options };
  }

  function updateBadge(unreadCount) {
    if (typeof unreadCount !== "number" || !isFinite(unreadCount)) return Promise.resolve();
    var nav = self.navigator;
    if (!nav || typeof nav.setAppBadge !== "function" || typeof nav.clearAppBadge !== "function") return Promise.resolve();
    var count = Math.max(0, Math.trunc(unreadCount));
    try {
      return Promise.resolve(count === 0 ? nav.clearAppBadge() : nav.setAppBadge(count)).catch(function () {});
    } catch (e) {
      return Promise.resolve();
    }
  }

  function onPush(event) {
    var payload = readPayload(event.data);
    var n = notificationOf(payload);
    event.waitUntil(Promise.all([self.registration.showNotification(n.title, n.options), updateBadge(payload.unreadCount)]));
  }

  function onClick(event) {
    event.notification.close();
    var data = event.notification.data;
    var path = safePath(data && typeof data === "object" ? data.link : null);
    event.waitUntil(
      self.clients.matchAll({ type: "window", includeUncontrolled: true }).then(function (list) {
        var mine = list.filter(function (c) {
          try {
            return new URL(c.url).origin === self.location.origin;
          } catch (e) {
            return false;
          }
        });
        var target =
          mine.find(function (c) { return c.focused; }) ||
          mine.find(function (c) { return c.visibilityState === "visible"; }) ||
          mine[0];
        if (!target) return self.clients.openWindow(path);
        // A window that may not be focused still gets the address.
        return Promise.resolve()
          .then(function () { return target.focus(); })
          .catch(function () { return target; })
          .then(function (focused) {
            (focused || target).postMessage({ type: "pellory:navigate", path: path });
          });
      }),
    );
  }

  function post(procedure, body) {
    return fetch("/api/trpc/" + procedure, {
      method: "POST",
      credentials: "same-origin",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(body),
    });
  }

  function fetchKey() {
    return fetch("/api/push/vapid-public-key", { credentials: "same-origin" })
      .then(function (res) { return res.ok ? res.json() : null; })
      .then(function (body) { return body && typeof body.publicKey === "string" && body.publicKey !== "" ? body.publicKey : null; });
  }

  function decodeKey(key) {
    var base64 = key.replace(/-/g, "+").replace(/_/g, "/");
    var binary = atob(base64 + "===".slice((base64.length + 3) % 4));
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function onSubscriptionChange(event) {
    var old = event.oldSubscription || null;
    var work = Promise.resolve(event.newSubscription || null)
      .then(function (current) {
        if (current) return current;
        var oldKey = old && old.options ? old.options.applicationServerKey : null;
        return (oldKey ? Promise.resolve(oldKey) : fetchKey().then(function (k) { return k ? decodeKey(k) : null; })).then(function (key) {
          return key ? self.registration.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: key }) : null;
        });
      })
      .then(function (current) {
        if (!current) return;
        var json = current.toJSON();
        var keys = json.keys || {};
        var steps = [];
        if (json.endpoint && keys.p256dh && keys.auth) {
          var ua = self.navigator && typeof self.navigator.userAgent === "string" ? self.navigator.userAgent : "";
          steps.push(post("notifications.registerPush", { endpoint: json.endpoint, keys: { p256dh: keys.p256dh, auth: keys.auth }, userAgent: ua.slice(0, 512) }));
        }
        if (old && old.endpoint && old.endpoint !== json.endpoint) steps.push(post("notifications.unregisterPush", { endpoint: old.endpoint }));
        return Promise.all(steps);
      })
      .catch(function () {});
    event.waitUntil(work);
  }

  self.addEventListener("push", onPush);
  self.addEventListener("notificationclick", onClick);
  self.addEventListener("pushsubscriptionchange", onSubscriptionChange);
  self.pelloryPush = { safePath: safePath, limitText: limitText, notificationOf: notificationOf, readPayload: readPayload };
})();
