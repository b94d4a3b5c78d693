import { TRPCClientError } from "@trpc/client";
import { denyReasonDataKey } from "@pellory/contract";

// What the messages need to know of a failed call, read from the API client's
// error. The deny reason is read raw: a reason this client does not know yet
// still means "refused", and gets the general refusal text.
export interface ApiErrorFacts {
  isApiError: boolean;
  httpStatus: number | null;
  denyReason: string | null;
  /** The procedure that answered, such as "events.get". */
  path: string | null;
  message: string;
}

export function apiErrorFacts(error: unknown): ApiErrorFacts {
  if (!(error instanceof TRPCClientError)) return { isApiError: false, httpStatus: null, denyReason: null, path: null, message: "" };
  const raw: unknown = error.data;
  const data = raw !== null && typeof raw === "object" ? (raw as Record<string, unknown>) : {};
  const reason = data[denyReasonDataKey];
  const path = data.path;
  return {
    isApiError: true,
    httpStatus: typeof data.httpStatus === "number" ? data.httpStatus : null,
    denyReason: typeof reason === "string" && reason !== "" ? reason : null,
    path: typeof path === "string" ? path : null,
    message: typeof error.message === "string" ? error.message : "",
  };
}
