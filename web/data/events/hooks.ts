import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTRPCClient } from "../api/binding";
import {
  createEventOptions, deleteEventOptions, moveEventOptions, resizeEventOptions, undoOptions, updateEventOptions,
} from "./writes";

// The write hooks. Screens give the procedure's input, with a fresh `clientRequestId`.

export function useCreateEvent(setId: string | null = null) {
  return useMutation(createEventOptions(useQueryClient(), useTRPCClient(), setId));
}

export function useMoveEvent() {
  return useMutation(moveEventOptions(useQueryClient(), useTRPCClient()));
}

export function useResizeEvent() {
  return useMutation(resizeEventOptions(useQueryClient(), useTRPCClient()));
}

export function useUpdateEvent() {
  return useMutation(updateEventOptions(useQueryClient(), useTRPCClient()));
}

export function useDeleteEvent() {
  return useMutation(deleteEventOptions(useQueryClient(), useTRPCClient()));
}

export function useUndoMutation() {
  return useMutation(undoOptions(useQueryClient(), useTRPCClient()));
}
