import { apiErrorFacts } from "../../design/messages/apiError";
import { errorMessage } from "../../design/messages";

const forbiddenCode = "FORBIDDEN";

/** What the invitation page says for a failed accept or decline, by the status the service answered. */
export function inviteErrorText(error: unknown): string {
  const facts = apiErrorFacts(error);
  if (facts.httpStatus === 404 || facts.httpStatus === 410) return "This invitation is no longer valid. Ask for a new one.";
  if (facts.httpStatus === 409) return "This invitation has already been used.";
  if (facts.httpStatus === 403) {
    const message = facts.message.trim();
    // Only a message of the service's own counts; an empty one or the bare code says nothing.
    if (message !== "" && message !== forbiddenCode) return message;
    return "This invitation was sent to a different e-mail address. Sign in with that address.";
  }
  return errorMessage(error);
}
